#pragma once
// Base-128 variable-length integers, least significant 7 bits first, at most
// ten bytes. Every byte read or stored is checked against the real array.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// Raised by the codec for anything that would run outside its byte array.
// Transports and loaders catch it; the codec itself never does.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CodecOutOfRange : public CodecError {
 public:
  using CodecError::CodecError;
};

class Varint {
 public:
  [[gnu::always_inline]] static int32_t Encode32(std::span<uint8_t> buf, int32_t index, uint32_t number) {
    if (index >= 0 && static_cast<size_t>(index) + 5 <= buf.size()) [[likely]] {
      uint8_t* p = buf.data() + index;
      if (number < 0x80) {
        p[0] = static_cast<uint8_t>(number);
        return 1;
      }
      int32_t n = 0;
      while (number >= 0x80) {
        p[n++] = static_cast<uint8_t>(number | 0x80);
        number >>= 7;
      }
      p[n++] = static_cast<uint8_t>(number);
      return n;
    }
    int64_t pos = index;
    while (number >= 0x80) {
      Store(buf, pos++, static_cast<uint8_t>(number | 0x80));
      number >>= 7;
    }
    Store(buf, pos++, static_cast<uint8_t>(number));
    return static_cast<int32_t>(pos - index);
  }

  static int32_t GetEncode32Size(uint32_t number) {
    if (number < 0x80) return 1;
    if (number < 0x4000) return 2;
    if (number <= 0x1FFFFF) return 3;
    if (number <= 0xFFFFFFF) return 4;
    return 5;
  }

  static int32_t Encode64(std::span<uint8_t> buf, int32_t index, uint64_t number) {
    if (number <= 0xFFFFFFFFull) return Encode32(buf, index, static_cast<uint32_t>(number));
    int64_t pos = index;
    while (number >= 0x80) {
      Store(buf, pos++, static_cast<uint8_t>(number | 0x80));
      number >>= 7;
    }
    Store(buf, pos++, static_cast<uint8_t>(number));
    return static_cast<int32_t>(pos - index);
  }

  static int32_t GetEncode64Size(uint64_t number) {
    int32_t n = 1;
    while (number >= 0x80) {
      number >>= 7;
      ++n;
    }
    return n;
  }

  // Reads one varint at index; ten bytes that all carry the continuation bit
  // read as 0. The array's end is the only end this knows.
  [[gnu::always_inline]] static int32_t Decode(std::span<const uint8_t> buf, int32_t index, uint64_t& result) {
    // Most values are one byte; keep that path inline.
    if (index >= 0 && static_cast<size_t>(index) < buf.size()) [[likely]] {
      const uint8_t b = buf[static_cast<size_t>(index)];
      if (b < 0x80) [[likely]] {
        result = b;
        return 1;
      }
    }
    return DecodeLong(buf, index, result);
  }

  static int32_t Zigzag32(int32_t n) {
    return static_cast<int32_t>((static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31));
  }
  static int64_t Zigzag64(int64_t n) {
    return static_cast<int64_t>((static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63));
  }
  static int32_t Dezigzag32(int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u)));
  }
  static int64_t Dezigzag64(int64_t n) {
    const uint64_t u = static_cast<uint64_t>(n);
    return static_cast<int64_t>((u >> 1) ^ (0ull - (u & 1ull)));
  }

  [[gnu::noinline]] static int32_t DecodeLong(std::span<const uint8_t> buf, int32_t index, uint64_t& result) {
    const size_t size = buf.size();
    // The whole ten-byte window inside the array: no check per byte.
    if (index >= 0 && static_cast<size_t>(index) < size && size - static_cast<size_t>(index) >= 10) {
      const uint8_t* p = buf.data() + index;
      uint64_t value = 0;
      for (int i = 0; i < 10; ++i) {
        const uint8_t b = p[i];
        value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
        if (b < 0x80) {
          result = value;
          return i + 1;
        }
      }
      result = 0;
      return 10;
    }
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
      const uint8_t b = Load(buf, static_cast<int64_t>(index) + i);
      value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (b < 0x80) {
        result = value;
        return i + 1;
      }
    }
    result = 0;
    return 10;
  }

  // Checked single-byte access shared with the message codec.
  static uint8_t Load(std::span<const uint8_t> buf, int64_t pos) {
    if (pos < 0 || static_cast<uint64_t>(pos) >= buf.size()) ThrowOutOfRange(pos, buf.size());
    return buf[static_cast<size_t>(pos)];
  }
  static void Store(std::span<uint8_t> buf, int64_t pos, uint8_t b) {
    if (pos < 0 || static_cast<uint64_t>(pos) >= buf.size()) ThrowOutOfRange(pos, buf.size());
    buf[static_cast<size_t>(pos)] = b;
  }
  [[noreturn]] static void ThrowOutOfRange(int64_t pos, size_t size) {
    throw CodecOutOfRange("codec position " + std::to_string(pos) + " outside array of " +
                          std::to_string(size) + " bytes");
  }
};
