/*
 * Converts between raw bytes and the two frame layouts of POST /client. A request is a total
 * length, a one-byte envelope length, the envelope and the body; a reply is a total length
 * followed by records, each with its own envelope and body lengths. The parsing side checks each
 * length against the bytes present before reading past it. The encoding side can also produce
 * deliberately broken replies, which SplitReply then reports as errors.
 */
#include "game/frames.h"

#include "envelope.pb.h"

namespace devserver {

namespace {

// Needs at least four bytes; both callers check the size first. The casts through unsigned char
// keep bytes from 0x80 up from being sign-extended over the others.
std::uint32_t ReadU32(std::string_view b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

// Appends the low byte first: 258 goes out as 02 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// Fills out only after all checks pass, so a refused frame leaves it unchanged.
bool ParseRequestFrame(std::string_view bytes, RequestFrame* out, std::string* error) {
  if (bytes.size() < kRequestHeadSize) {
    *error = "frame of " + std::to_string(bytes.size()) + " bytes is shorter than its header";
    return false;
  }
  const std::uint32_t total = ReadU32(bytes);
  // The length word counts itself: 5 head bytes, a 10-byte envelope and a 3-byte body must
  // announce 18.
  if (total != bytes.size()) {
    *error = "length word " + std::to_string(total) + " but " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  const std::size_t h = static_cast<unsigned char>(bytes[4]);
  // Has to precede the envelope parse, which reads h bytes, and keeps the body size subtraction
  // below from wrapping.
  if (kRequestHeadSize + h > bytes.size()) {
    *error = "envelope of " + std::to_string(h) + " bytes runs past the frame";
    return false;
  }
  wire::MessageHead head;
  if (!head.ParseFromArray(bytes.data() + kRequestHeadSize, static_cast<int>(h))) {
    *error = "envelope does not parse";
    return false;
  }
  const std::size_t bodySize = bytes.size() - kRequestHeadSize - h;
  if (bodySize > kMaxRequestBody) {
    *error = "body of " + std::to_string(bodySize) + " bytes is too large";
    return false;
  }
  out->protoId = head.proto_id();
  out->sessionId = head.session_id();
  out->userId = head.user_id();
  out->body.assign(bytes.substr(kRequestHeadSize + h));
  return true;
}

// Mirror image of ParseRequestFrame: the total covers the head, the envelope and the body.
std::string EncodeRequestFrame(int protoId, const std::string& sessionId, const std::string& userId,
                               const std::string& body) {
  wire::MessageHead head;
  head.set_proto_id(protoId);
  head.set_session_id(sessionId);
  head.set_user_id(userId);
  const std::string envelope = head.SerializeAsString();
  std::string frame;
  PutU32(frame, static_cast<std::uint32_t>(kRequestHeadSize + envelope.size() + body.size()));
  frame.push_back(static_cast<char>(envelope.size() & 0xff));
  frame += envelope;
  frame += body;
  return frame;
}

bool EncodeReply(const std::vector<OutRecord>& records, std::int64_t lengthDelta, std::string* out,
                 std::string* error) {
  // Four placeholder bytes for the length word, which is known only once the records are written.
  // With no records the reply is just this word, holding 4.
  std::string bytes(4, '\0');
  for (const OutRecord& r : records) {
    if (r.envelope.size() > kMaxEnvelope) {
      *error = "reply envelope of " + std::to_string(r.envelope.size()) + " bytes";
      return false;
    }
    if (r.body.size() > kMaxReplyBody) {
      *error = "reply body of " + std::to_string(r.body.size()) + " bytes";
      return false;
    }
    // The full length is announced even for a cut record; a 10-byte envelope cut short says 10 and
    // carries 5.
    bytes.push_back(static_cast<char>(r.envelope.size()));
    if (r.cut == OutRecord::Cut::Envelope) {
      bytes.append(r.envelope, 0, r.envelope.size() / 2);
      // Stops here because bytes of a further record would be read as the missing rest of this
      // one.
      break;
    }
    bytes += r.envelope;
    bytes.push_back(static_cast<char>(r.body.size() & 0xff));
    bytes.push_back(static_cast<char>((r.body.size() >> 8) & 0xff));
    if (r.cut == OutRecord::Cut::Body) {
      bytes.append(r.body, 0, r.body.size() / 2);
      break;
    }
    bytes += r.body;
  }
  // Counts the bytes really written, so a cut record alone leaves the word correct. The sum is
  // signed to allow a negative delta: 50 bytes with delta -1 announce 49.
  const std::uint32_t total = static_cast<std::uint32_t>(static_cast<std::int64_t>(bytes.size()) + lengthDelta);
  std::string word;
  PutU32(word, total);
  bytes.replace(0, 4, word);
  *out = std::move(bytes);
  return true;
}

// Walks the records by their lengths. On a bad record, out still holds the ones read before it.
bool SplitReply(std::string_view bytes, std::vector<InRecord>* out, std::string* error) {
  out->clear();
  if (bytes.size() < 4) {
    *error = "reply of " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  const std::uint32_t total = ReadU32(bytes);
  if (total != bytes.size()) {
    *error = "length word " + std::to_string(total) + " but " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  std::size_t p = 4;
  while (p < bytes.size()) {
    const std::size_t h = static_cast<unsigned char>(bytes[p]);
    // Covers the envelope length byte, the envelope and the two body length bytes, so the body
    // length can be read without running off the end.
    if (p + 1 + h + 2 > bytes.size()) {
      *error = "record at " + std::to_string(p) + " cut short in its envelope";
      return false;
    }
    InRecord r;
    r.envelope.assign(bytes.substr(p + 1, h));
    const std::size_t b = static_cast<unsigned char>(bytes[p + 1 + h]) |
                          static_cast<std::size_t>(static_cast<unsigned char>(bytes[p + 2 + h])) << 8;
    if (p + 3 + h + b > bytes.size()) {
      *error = "record at " + std::to_string(p) + " cut short in its body";
      return false;
    }
    r.body.assign(bytes.substr(p + 3 + h, b));
    out->push_back(std::move(r));
    // Three length bytes plus both parts: a 4-byte envelope with a 300-byte body (length bytes 2c
    // 01) moves on by 307.
    p += 3 + h + b;
  }
  return true;
}

}  // namespace devserver
