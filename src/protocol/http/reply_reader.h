#pragma once
// Takes one reply body apart: [T: 4 bytes LE, the whole body] then records of
// [H: 1 byte][envelope: H bytes][B: 2 bytes LE][body: B bytes], up to T.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "proto/protocol_envelope.msg.h"

namespace httpframe {

// What the reader reports, in reply order.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // A check that stopped the reply, for the always-on error log.
  virtual void Rejected(std::string_view line) = 0;
  // A record's envelope, as far as it parsed, before its body is looked at.
  virtual void Envelope(const proto::MessageHead& head, bool parsed) = 0;
  // A whole record: its id and its body in an array of its own.
  virtual void Record(int32_t id, std::vector<uint8_t> body) = 0;
};

// `totalsize` is the reply's byte count; bytes past the end of `buf` count as missing. A bad
// record, or an error thrown by the sink, stops the reply there: the records before it keep
// their effects, those behind it are dropped.
void ReadReply(std::span<const uint8_t> buf, int32_t totalsize, ReplySink& sink);

}  // namespace httpframe
