#pragma once
// Reply bodies as the game server writes them, built byte by byte for transport tests:
// [T: 4 LE][H: 1][envelope][B: 2 LE][body] ...
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/codec/proto_message.h"
#include "proto/protocol_envelope.msg.h"

namespace replybytes {

inline std::vector<uint8_t> Encode(const ProtoMessage& m) {
  std::vector<uint8_t> out(static_cast<size_t>(m.ByteSize()));
  m.Serialize(out, 0);
  return out;
}

struct Head {
  int32_t id = 0;
  std::optional<std::string> session;
  std::optional<std::string> user;
  std::optional<int64_t> serverTime;
};

inline std::vector<uint8_t> Envelope(const Head& h) {
  proto::MessageHead head;
  head.set_proto_id(h.id);
  if (h.session) head.set_session_id(*h.session);
  if (h.user) head.set_user_id(*h.user);
  if (h.serverTime) head.set_server_time(*h.serverTime);
  return Encode(head);
}

// One record from raw envelope and body bytes.
inline std::vector<uint8_t> RawRecord(const std::vector<uint8_t>& envelope, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(envelope.size()));
  out.insert(out.end(), envelope.begin(), envelope.end());
  out.push_back(static_cast<uint8_t>(body.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(body.size() >> 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> Record(const Head& h, const std::vector<uint8_t>& body = {}) {
  return RawRecord(Envelope(h), body);
}
inline std::vector<uint8_t> Record(const Head& h, const ProtoMessage& body) { return Record(h, Encode(body)); }

// The length word (the whole reply) in front of the records.
inline std::vector<uint8_t> Reply(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out(4, 0);
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  const auto n = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
  return out;
}

// A request frame taken apart: the envelope and the body behind it.
struct Request {
  bool ok = false;
  proto::MessageHead head;
  std::vector<uint8_t> body;
};
inline Request ReadRequest(std::span<const uint8_t> frame) {
  Request r;
  if (frame.size() < 5) return r;
  const uint32_t l = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<uint32_t>(frame[3]) << 24;
  const size_t h = frame[4];
  if (l != frame.size() || 5 + h > frame.size()) return r;
  const std::vector<uint8_t> envelope(frame.begin() + 5, frame.begin() + 5 + static_cast<long>(h));
  if (!r.head.Parse(envelope, 0, static_cast<int32_t>(h))) return r;
  r.body.assign(frame.begin() + 5 + static_cast<long>(h), frame.end());
  r.ok = true;
  return r;
}

}  // namespace replybytes
