/*
 * Converts between hex text and bytes, and between messages and bytes, so tests can write wire
 * data readably and compare it in the same form. Decoding from text goes through FromHex first,
 * and Parse's verdict is handed back unchanged.
 */
#pragma once
// Small helpers for byte-level protocol tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/codec/proto_message.h"

namespace testhelp {

inline std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : hex) {
    unsigned d;
    // Other characters are skipped without disturbing a pending digit, so "0A 03" and "0a03" both
    // give 10, 3.
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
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

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

// Serializes into an array of exactly ByteSize() bytes, as a sender does.
inline std::vector<uint8_t> Encode(ProtoMessage& msg) {
  std::vector<uint8_t> buf(static_cast<size_t>(msg.ByteSize()));
  // A failed write returns no bytes, which looks the same as an empty message.
  if (!msg.Serialize(buf, 0)) buf.clear();
  return buf;
}

inline bool Decode(ProtoMessage& msg, const std::vector<uint8_t>& bytes) {
  return msg.Parse(bytes, 0, static_cast<int32_t>(bytes.size()));
}

inline bool Decode(ProtoMessage& msg, std::string_view hex) { return Decode(msg, FromHex(hex)); }

}  // namespace testhelp
