#pragma once
// Reads the fields of one message the way libprotobuf does: every tag,
// value and length must lie inside the message's own bytes. A value that
// runs past the message's end is damage (false). Where the array ends
// first, or with the message, a value needing bytes past it raises
// CodecOutOfRange instead, like every other codec read. A length is judged
// against the message: too long for it is damage.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "data/codec/proto_string.h"
#include "data/codec/varint.h"

class WireReader {
 public:
  // Messages and groups that may nest below the first message of a parse;
  // deeper input fails, as it does in libprotobuf.
  static constexpr int kMaxDepth = 100;

  WireReader(std::span<const uint8_t> buf, int32_t index, int32_t msg_size)
      : p_(buf.data()), base_(buf.data()), array_end_(buf.data() + buf.size()) {
    const size_t size = buf.size();
    limit_ = base_;
    if (msg_size <= 0) return;
    if (index < 0 || static_cast<size_t>(index) >= size) Varint::ThrowOutOfRange(index, size);
    p_ = base_ + index;
    const int64_t end = static_cast<int64_t>(index) + msg_size;
    if (static_cast<uint64_t>(end) > size) {
      // The caller's size reaches past the array: reads stop at the array's
      // end and raise there; lengths are still judged against the message.
      beyond_ = end - static_cast<int64_t>(size);
      limit_ = base_ + size;
    } else {
      limit_ = base_ + end;
    }
  }

  bool More() const { return p_ < limit_ || beyond_ != 0; }
  int32_t Offset() const { return static_cast<int32_t>(p_ - base_); }

  // The next tag, or 0 when it is cut off or wider than 32 bits. Tags below
  // 8 (field number 0) are never a field's; SkipField refuses them.
  [[gnu::always_inline]] uint32_t Tag() {
    if (p_ < limit_) [[likely]] {
      const uint32_t b0 = p_[0];
      if (b0 < 0x80) [[likely]] {
        ++p_;
        return b0;
      }
      if (limit_ - p_ >= 2 && p_[1] < 0x80) {
        const uint32_t tag = (b0 & 0x7F) | (static_cast<uint32_t>(p_[1]) << 7);
        p_ += 2;
        return tag;
      }
    }
    return TagSlow();
  }

  // Passes the given tag when it comes next (a constant, so this folds to a
  // compare of one or two bytes).
  [[gnu::always_inline]] bool Expect(uint32_t tag) {
    if (tag < 0x80) {
      if (p_ < limit_ && *p_ == tag) {
        ++p_;
        return true;
      }
      return false;
    }
    if (limit_ - p_ >= 2 && p_[0] == ((tag & 0x7F) | 0x80) && p_[1] == (tag >> 7)) {
      p_ += 2;
      return true;
    }
    return false;
  }

  [[gnu::always_inline]] bool Varint(uint64_t& v) {
    if (limit_ - p_ >= 2) [[likely]] {
      const uint64_t b0 = p_[0];
      if (b0 < 0x80) {
        v = b0;
        ++p_;
        return true;
      }
      const uint64_t b1 = p_[1];
      if (b1 < 0x80) {
        v = (b0 & 0x7F) | (b1 << 7);
        p_ += 2;
        return true;
      }
      // Three bytes (values up to two million) are common in tables too.
      if (limit_ - p_ >= 3 && p_[2] < 0x80) {
        v = (b0 & 0x7F) | ((b1 & 0x7F) << 7) | (static_cast<uint64_t>(p_[2]) << 14);
        p_ += 3;
        return true;
      }
    } else if (p_ < limit_ && p_[0] < 0x80) {
      v = *p_++;
      return true;
    }
    return VarintSlow(v);
  }
  // The low 32 bits, as every 32-bit field reads them.
  [[gnu::always_inline]] bool Int32(int32_t& out) {
    uint64_t v;
    if (!Varint(v)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  [[gnu::always_inline]] bool UInt32(uint32_t& out) {
    uint64_t v;
    if (!Varint(v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  [[gnu::always_inline]] bool Int64(int64_t& out) {
    uint64_t v;
    if (!Varint(v)) return false;
    out = static_cast<int64_t>(v);
    return true;
  }
  // True only for exactly 1.
  [[gnu::always_inline]] bool Bool(bool& out) {
    uint64_t v;
    if (!Varint(v)) return false;
    out = v == 1;
    return true;
  }
  [[gnu::always_inline]] bool Float(float& out) {
    if (limit_ - p_ >= 4) [[likely]] {
      std::memcpy(&out, p_, 4);  // the wire and every target are little-endian
      p_ += 4;
      return true;
    }
    return PastLimit(4);
  }

  // A length prefix (at most five bytes, below 2^31) whose body fits in what
  // is left of the message. The body itself is not passed.
  [[gnu::always_inline]] bool Length(int32_t& len) {
    if (limit_ - p_ >= 2 && p_[1] < 0x80 && p_[0] >= 0x80) {
      len = (p_[0] & 0x7F) | (static_cast<int32_t>(p_[1]) << 7);
      p_ += 2;
    } else if (p_ < limit_ && p_[0] < 0x80) [[likely]] {
      len = *p_++;
    } else if (!LengthSlow(len)) {
      return false;
    }
    return len <= (limit_ - p_) + beyond_;
  }
  // A length-delimited text. On damage the text is emptied and false
  // returned; bytes are kept as they came (no UTF-8 rewriting).
  [[gnu::always_inline]] bool String(std::string& s) {
    int32_t len;
    if (!Length(len)) {
      s.clear();
      return false;
    }
    if (len > limit_ - p_) ThrowPastArray();
    s.assign(reinterpret_cast<const char*>(p_), static_cast<size_t>(len));
    p_ += len;
    return true;
  }
  // The same into a text that points into the parse's arena.
  [[gnu::always_inline]] bool String(ProtoString& s, TextArena* texts) {
    int32_t len;
    if (!Length(len)) {
      s.clear();
      return false;
    }
    if (len > limit_ - p_) ThrowPastArray();
    if (len == 0) {
      s.clear();
      return true;
    }
    s.borrow(texts->Copy(p_, static_cast<size_t>(len)), static_cast<size_t>(len));
    p_ += len;
    return true;
  }
  // Moves past a body whose length Length() accepted.
  void Pass(int32_t len) {
    if (len > limit_ - p_) ThrowPastArray();
    p_ += len;
  }

  // A first look over what is left of the message: how many length-delimited
  // fields of each number below N it holds, so lists can be sized once.
  // Only a hint: it stops quietly at anything odd and the reading proper
  // judges it.
  template <size_t N>
  void CountLengthFields(int32_t (&counts)[N]) const {
    const uint8_t* p = p_;
    while (p < limit_) {
      uint32_t tag = *p++;
      if (tag >= 0x80) {
        if (p >= limit_ || *p >= 0x80) return;
        tag = (tag & 0x7F) | (static_cast<uint32_t>(*p++) << 7);
      }
      switch (tag & 7) {
        case 0:
          for (int i = 0;; ++i) {
            if (p >= limit_ || i == 10) return;
            if (*p++ < 0x80) break;
          }
          break;
        case 1:
          if (limit_ - p < 8) return;
          p += 8;
          break;
        case 5:
          if (limit_ - p < 4) return;
          p += 4;
          break;
        case 2: {
          uint32_t len = 0;
          for (int i = 0;; ++i) {
            if (p >= limit_ || i == 4) return;
            const uint32_t b = *p++;
            len |= (b & 0x7F) << (7 * i);
            if (b < 0x80) break;
          }
          if (len > static_cast<uint64_t>(limit_ - p)) return;
          if ((tag >> 3) < N) ++counts[tag >> 3];
          p += len;
          break;
        }
        default:
          return;
      }
    }
  }

  // Moves past a field the class does not declare. An unknown group is
  // passed whole with everything nested in it; field number 0, wire types
  // 6 and 7 and an end-group without its start are damage.
  [[gnu::noinline]] bool SkipField(uint32_t tag, int depth) {
    if (tag < 8) return false;
    switch (tag & 7) {
      case 0: {
        uint64_t v;
        return Varint(v);
      }
      case 1:
        return SkipBytes(8);
      case 2: {
        int32_t len;
        if (!Length(len)) return false;
        Pass(len);
        return true;
      }
      case 3:
        return SkipGroup(tag, depth);
      case 5:
        return SkipBytes(4);
      default:
        return false;
    }
  }

 private:
  [[gnu::noinline]] uint32_t TagSlow() {
    uint32_t tag = 0;
    for (int i = 0; i < 5; ++i) {
      if (p_ >= limit_) {
        PastLimit(1);
        return 0;
      }
      const uint32_t b = *p_++;
      if (i == 4 && b > 0x0F) return 0;  // wider than 32 bits
      tag |= (b & 0x7F) << (7 * i);
      if (b < 0x80) return tag;
    }
    return 0;
  }
  [[gnu::noinline]] bool VarintSlow(uint64_t& v) {
    if (limit_ - p_ >= 10) {
      // Room for the longest varint: no check per byte.
      const uint8_t* p = p_;
      uint64_t value = 0;
      for (int i = 0; i < 10; ++i) {
        const uint64_t b = p[i];
        value |= (b & 0x7F) << (7 * i);
        if (b < 0x80) {
          v = value;
          p_ = p + i + 1;
          return true;
        }
      }
      return false;  // more than ten bytes
    }
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
      if (p_ >= limit_) return PastLimit(1);
      const uint8_t b = *p_++;
      value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (b < 0x80) {
        v = value;
        return true;
      }
    }
    return false;  // more than ten bytes
  }
  [[gnu::noinline]] bool LengthSlow(int32_t& len) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
      if (p_ >= limit_) return PastLimit(1);
      const uint32_t b = *p_++;
      if (i == 4 && b > 0x07) return false;  // 2^31 or more, or longer than five bytes
      value |= (b & 0x7F) << (7 * i);
      if (b < 0x80) {
        len = static_cast<int32_t>(value);
        return true;
      }
    }
    return false;
  }
  bool SkipBytes(int64_t n) {
    if (n <= limit_ - p_) {
      p_ += n;
      return true;
    }
    return PastLimit(n);
  }
  bool SkipGroup(uint32_t start, int depth) {
    if (--depth < 0) return false;
    for (;;) {
      if (!More()) return false;  // not closed inside its message
      const uint32_t tag = Tag();
      if ((tag & 7) == 4) return tag == start + 1;
      if (!SkipField(tag, depth)) return false;
    }
  }
  // A read of n bytes that does not fit before limit_: damage when the
  // message ends before the array does, else out of range.
  bool PastLimit(int64_t n) const {
    if (limit_ == array_end_ && n > array_end_ - p_) ThrowPastArray();
    return false;
  }
  [[noreturn]] void ThrowPastArray() const {
    const size_t size = static_cast<size_t>(array_end_ - base_);
    Varint::ThrowOutOfRange(static_cast<int64_t>(size), size);
  }

  const uint8_t* p_;
  const uint8_t* limit_;
  const uint8_t* base_;
  const uint8_t* array_end_;
  // Bytes of the message past the array's end (0 for every sound caller).
  int64_t beyond_ = 0;
};
