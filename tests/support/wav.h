/*
 * Puts a 44-byte header and then zeroed samples into one byte vector, in file order, so both sizes
 * are worked out before the first byte is written.
 */
#pragma once
// A PCM WAV file in memory, for audio tests.
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<std::uint8_t> SilentWav(double seconds, int rate = 22050) {
  const std::uint32_t samples = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = samples * 2;  // mono, 16 bits
  std::vector<std::uint8_t> b;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less those 8 give 36.
  put32(36 + data);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(data);
  b.resize(b.size() + data, 0);
  return b;
}

}  // namespace testsupport
