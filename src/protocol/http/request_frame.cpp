/*
 * Builds one outgoing frame in a single buffer and records which of its bytes must not appear in
 * logs. BuildRequestFrame measures envelope and body, writes the five leading bytes, encodes both
 * parts behind them and lets FindHidden locate the id texts. DumpFrame later prints the frame
 * using those ranges. The sizes must be known before anything is written, because both lengths
 * stand in front of the data they describe.
 */
#include "protocol/http/request_frame.h"

#include <exception>
#include <span>

#include "proto/protocol_envelope.msg.h"

namespace httpframe {
namespace {

constexpr int32_t kHeadBytes = 5;  // L and H

// Lowest byte first: 300 is stored as 44, 1, 0, 0. The frame must already hold at least four
// bytes.
void StoreLength(std::vector<uint8_t>& frame, uint32_t length) {
  for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
}

// Where the envelope we just wrote keeps the id texts: field 1 first, then 2 and 3, each a
// one-byte tag, a length and the text. Anything else hides the envelope behind field 1.
void FindHidden(RequestFrame& frame, const proto::MessageHead& head, int32_t envelope_end) {
  // Example: id 1 with session "abc" and no user gives pos = 5 + 1 + 1 = 7. The tag is at 7, the
  // length at 8 and the text at 9 to 11, so the range is [9, 12).
  int32_t pos = kHeadBytes + 1 + ProtoMessage::WriteIntSize(head.proto_id());
  const auto take = [&](bool present, const std::string& text, uint8_t tag) {
    if (!present) return true;
    if (pos >= envelope_end || frame.bytes[static_cast<size_t>(pos)] != tag) return false;
    const int32_t len = static_cast<int32_t>(text.size());
    const int32_t from = pos + 1 + Varint::GetEncode32Size(static_cast<uint32_t>(len));
    if (from + len > envelope_end) return false;
    // An empty text still takes up its tag and length, so pos moves on, but no range is needed.
    if (len > 0) frame.hidden.emplace_back(from, from + len);
    pos = from + len;
    return true;
  };
  if (!take(head.has_session_id(), head.session_id(), 0x12) || !take(head.has_user_id(), head.user_id(), 0x1A)) {
    frame.hidden.clear();
    const int32_t after_id = kHeadBytes + 1 + ProtoMessage::WriteIntSize(head.proto_id());
    if (after_id < envelope_end) frame.hidden.emplace_back(after_id, envelope_end);
  }
}

}  // namespace

std::optional<RequestFrame> BuildRequestFrame(int32_t id, const ProtoMessage& msg,
                                              const std::optional<std::string>& session,
                                              const std::optional<std::string>& user, std::string& why) {
  proto::MessageHead head;
  head.set_proto_id(id);
  if (session) head.set_session_id(*session);
  if (user) head.set_user_id(*user);
  try {
    const int32_t h = head.ByteSize();
    // The length has to fit the single byte at index 4; 256 would be stored there as 0.
    if (h > kMaxEnvelope) {
      why = "envelope of " + std::to_string(h) + " bytes, at most " + std::to_string(kMaxEnvelope);
      return std::nullopt;
    }
    const int32_t b = msg.ByteSize();
    if (b < 0 || b > kMaxBody) {
      why = "body of " + std::to_string(b) + " bytes, at most " + std::to_string(kMaxBody);
      return std::nullopt;
    }
    RequestFrame frame;
    frame.id = id;
    // At most 5 + 255 + 32767 = 33027, so the sum cannot overflow.
    const int32_t total = kHeadBytes + h + b;
    frame.bytes.assign(static_cast<size_t>(total), 0);
    StoreLength(frame.bytes, static_cast<uint32_t>(total));
    frame.bytes[4] = static_cast<uint8_t>(h);
    // Each part sees only its own stretch of the frame, so neither can spill into the other.
    const std::span<uint8_t> whole(frame.bytes);
    if (!head.Serialize(whole.first(static_cast<size_t>(kHeadBytes + h)), kHeadBytes) ||
        !msg.Serialize(whole, kHeadBytes + h)) {
      why = "the message did not encode";
      return std::nullopt;
    }
    FindHidden(frame, head, kHeadBytes + h);
    return frame;
  } catch (const std::exception& e) {
    why = e.what();
    return std::nullopt;
  }
}

std::string DumpFrame(const RequestFrame& frame) {
  std::string out;
  // A byte takes at most three digits and a blank.
  out.reserve(frame.bytes.size() * 4);
  // One pass over both lists works because the ranges are ascending and do not overlap, as
  // FindHidden leaves them. `next` moves on once i reaches a range's exclusive end: with [9, 12),
  // bytes 9 to 11 print as stars and 12 as a number.
  size_t next = 0;
  for (size_t i = 0; i < frame.bytes.size(); ++i) {
    while (next < frame.hidden.size() && static_cast<size_t>(frame.hidden[next].second) <= i) ++next;
    if (next < frame.hidden.size() && static_cast<size_t>(frame.hidden[next].first) <= i) {
      out += "* ";
      continue;
    }
    out += std::to_string(frame.bytes[i]);
    out += ' ';
  }
  return out;
}

}  // namespace httpframe
