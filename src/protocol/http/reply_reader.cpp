/*
 * Walks a reply from front to back and hands what it finds to a ReplySink. ReadReply checks the
 * total length first, then ReadRecords steps through the records, calling Envelope and then Record
 * for each one that is complete. The first failed check produces one Rejected line and ends the
 * walk, since a record's start is known only from the lengths before it. Exceptions derived from
 * the parser or the sink during the walk end as a Rejected line too.
 */
#include "protocol/http/reply_reader.h"

#include <algorithm>
#include <exception>
#include <string>

#include "protocol/net_msg.h"

namespace httpframe {
namespace {

std::string Exception(std::string_view what) { return "OnResponse exception: " + std::string(what); }

// Example: a 12-byte reply with H = 2 and B = 3 has H at 4, the envelope at 5, B at 7 and the body
// at 9, so p ends on 12 and the loop stops.
void ReadRecords(std::span<const uint8_t> reply, ReplySink& sink) {
  const int64_t end = static_cast<int64_t>(reply.size());
  int64_t p = NetMsg::MsgReceiveHeadSize;
  while (p < end) {
    const int32_t h = reply[static_cast<size_t>(p)];
    const int64_t head_at = p + 1;
    const int32_t head_copied = static_cast<int32_t>(std::clamp<int64_t>(end - head_at, 0, h));
    if (head_copied < h) {
      sink.Rejected("error : mSession.mProHeadSize : " + std::to_string(head_copied) +
                    " != ProHeadSize : " + std::to_string(h));
      return;
    }
    // A copy of exactly the envelope, so its parse cannot read past it.
    const std::vector<uint8_t> envelope(reply.begin() + head_at, reply.begin() + head_at + h);
    proto::MessageHead head;
    const bool parsed = head.Parse(envelope, 0, h);
    // A failed parse does not stop the walk: the lengths alone locate the body, and the sink
    // learns of the failure through `parsed`.
    sink.Envelope(head, parsed);

    const int64_t length_at = head_at + h;
    if (length_at + 2 > end) {
      sink.Rejected(Exception("body length at " + std::to_string(length_at) + " beyond the reply's " +
                              std::to_string(end) + " bytes"));
      return;
    }
    // Low byte first: 44 then 1 gives 44 + 256 = 300. The largest value is 65535.
    const int32_t b = reply[static_cast<size_t>(length_at)] + 256 * reply[static_cast<size_t>(length_at + 1)];
    const int64_t body_at = length_at + 2;
    const int32_t body_copied = static_cast<int32_t>(std::clamp<int64_t>(end - body_at, 0, b));
    if (body_copied < b) {
      sink.Rejected("error : mSession.mDataSize : " + std::to_string(body_copied) +
                    " != DataBufSize : " + std::to_string(b));
      return;
    }
    sink.Record(head.proto_id(), std::vector<uint8_t>(reply.begin() + body_at, reply.begin() + body_at + b));
    p = body_at + b;
  }
}

}  // namespace

void ReadReply(std::span<const uint8_t> buf, int32_t totalsize, ReplySink& sink) {
  if (totalsize < NetMsg::MsgReceiveHeadSize) {
    sink.Rejected("size < NetMsg.MsgReceiveHeadSize:" + std::to_string(totalsize));
    return;
  }
  // Only what really arrived can be read.
  const size_t have = std::min(buf.size(), static_cast<size_t>(totalsize));
  if (have < static_cast<size_t>(NetMsg::MsgReceiveHeadSize)) {
    sink.Rejected("size < NetMsg.MsgReceiveHeadSize:" + std::to_string(have));
    return;
  }
  const uint32_t t = static_cast<uint32_t>(buf[0]) | static_cast<uint32_t>(buf[1]) << 8 |
                     static_cast<uint32_t>(buf[2]) << 16 | static_cast<uint32_t>(buf[3]) << 24;
  // Compared in 64 bits, so a length word of 2^31 or more stays positive and cannot match a
  // negative int32_t.
  if (static_cast<int64_t>(t) != totalsize) {
    sink.Rejected("size != correctsize," + std::to_string(totalsize) + "," + std::to_string(t));
    return;
  }
  if (t <= static_cast<uint32_t>(NetMsg::MsgReceiveHeadSize)) return;  // no record
  try {
    ReadRecords(buf.first(std::min(have, static_cast<size_t>(t))), sink);
  } catch (const std::exception& e) {
    sink.Rejected(Exception(e.what()));
  } catch (...) {
    sink.Rejected(Exception("unknown error"));
  }
}

}  // namespace httpframe
