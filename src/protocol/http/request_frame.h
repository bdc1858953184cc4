#pragma once
// The request frame, the whole body of one POST to the game server:
// [L: 4 bytes LE, the whole frame][H: 1 byte][envelope: H bytes][body: up to L].
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/codec/proto_message.h"

namespace httpframe {

// The envelope travels behind a one-byte length; the body is bounded so the
// server's buffers and the fourth length byte stay as they are.
inline constexpr int32_t kMaxEnvelope = 255;
inline constexpr int32_t kMaxBody = 32767;

struct RequestFrame {
  int32_t id = 0;
  std::vector<uint8_t> bytes;
  // [from, to) ranges of `bytes` that hold the session and user ids; dumps hide them.
  std::vector<std::pair<int32_t, int32_t>> hidden;
};

// Frames `msg` under `id` behind an envelope {id, session, user}; an id without
// text leaves its field out. Both parts are encoded straight into the frame,
// so nothing but this request's bytes can go out. On refusal (an envelope or
// body too large, or an encoding that fails) returns nothing and says why.
std::optional<RequestFrame> BuildRequestFrame(int32_t id, const ProtoMessage& msg,
                                              const std::optional<std::string>& session,
                                              const std::optional<std::string>& user, std::string& why);

// Every byte as a decimal number followed by one blank; hidden bytes as "*".
std::string DumpFrame(const RequestFrame& frame);

}  // namespace httpframe
