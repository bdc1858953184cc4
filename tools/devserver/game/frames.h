#pragma once
// The two frames of POST /client: the request frame the client posts, and the reply body of
// records the server answers with (little-endian length words throughout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

constexpr std::size_t kRequestHeadSize = 5;      // u32 total length + u8 envelope length
constexpr std::size_t kMaxEnvelope = 255;        // the envelope length travels in one byte
constexpr std::size_t kMaxRequestBody = 32767;   // the client's body buffer
constexpr std::size_t kMaxReplyBody = 65535;     // the record body length travels in two bytes

struct RequestFrame {
  int protoId = 0;
  std::string sessionId;
  std::string userId;
  std::string body;
};

// Splits a request frame; on failure returns false and says why in `error`.
bool ParseRequestFrame(std::string_view bytes, RequestFrame* out, std::string* error);

// Builds a request frame (for the command-line client and the tests).
std::string EncodeRequestFrame(int protoId, const std::string& sessionId, const std::string& userId,
                               const std::string& body);

// One record of a reply as it goes out.
struct OutRecord {
  std::string envelope;  // encoded MessageHead
  std::string body;      // encoded reply message
  // Fault shaping: cut the record short inside its envelope or its body (the length fields still
  // announce the whole).
  enum class Cut { None, Envelope, Body } cut = Cut::None;
};

// The reply body: the total length word (counting itself, plus `lengthDelta` for a fault), then
// the records. A record cut short ends the reply. False when an envelope or a body is too large
// for its length field.
bool EncodeReply(const std::vector<OutRecord>& records, std::int64_t lengthDelta, std::string* out,
                 std::string* error);

// One record read back out of a reply body.
struct InRecord {
  std::string envelope;
  std::string body;
};

// Splits a reply body into records (for the command-line client and the tests); false with the
// reason when a length disagrees or a record runs past the end.
bool SplitReply(std::string_view bytes, std::vector<InRecord>* out, std::string* error);

}  // namespace devserver
