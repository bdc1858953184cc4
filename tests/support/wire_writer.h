#pragma once
// Reply bodies written field by field as the game server writes them, without the client's
// codec: a tag (field << 3 | wire type) and the value, for hand-made bytes in handler tests.
#include <cstdint>
#include <string>
#include <vector>

namespace wire {

class Msg {
 public:
  // Wire type 0: int32, int64, enums and booleans (a negative int32 takes ten bytes).
  Msg& Int(int field, int64_t v) {
    Tag(field, 0);
    Varint(static_cast<uint64_t>(v));
    return *this;
  }
  Msg& Bool(int field, bool v) { return Int(field, v ? 1 : 0); }
  // Wire type 2: a UTF-8 text or a nested message.
  Msg& Str(int field, const std::string& s) {
    Tag(field, 2);
    Varint(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  Msg& Sub(int field, const Msg& m) {
    Tag(field, 2);
    Varint(m.bytes_.size());
    bytes_.insert(bytes_.end(), m.bytes_.begin(), m.bytes_.end());
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  operator const std::vector<uint8_t>&() const { return bytes_; }  // NOLINT: a body where bytes go

 private:
  void Tag(int field, int type) { Varint(static_cast<uint64_t>(field) << 3 | static_cast<uint64_t>(type)); }
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : hex) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else continue;
    value = value * 16 + d;
    if (++nibbles == 2) {
      out.push_back(static_cast<uint8_t>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

}  // namespace wire
