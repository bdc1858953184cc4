// The stream cut into frames whatever the reads: a table of frames and of the places the reads
// end, the lengths that break the stream, and a frame far longer than one read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/tcp/frame_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of `size` bytes (at least 4): its length word, then `fill`.
Bytes Frame(uint32_t size, uint8_t fill) {
  Bytes f(size, fill);
  for (int i = 0; i < 4; ++i) f[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  return f;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FrameStream, FramesWhateverTheReads) {
  const Bytes a = Frame(12, 0xA1), b = Frame(20, 0xB2), c = Frame(4, 0), d = Frame(300, 0xD4);
  struct Case {
    const char* what;
    std::vector<Bytes> frames;
    std::vector<size_t> reads;  // sizes of the reads the stream arrives in; the rest in one more
    size_t frames_after_first_read;
  } cases[] = {
      {"one frame, one read", {a}, {}, 1},
      {"two frames of 12 and 20 in one read", {a, b}, {}, 2},
      {"a frame byte by byte", {a}, std::vector<size_t>(11, 1), 0},
      {"split inside the length word", {a, b}, {2}, 0},
      {"split right after the length word", {a}, {4}, 0},
      {"a frame and the first half of the next", {a, b}, {22}, 1},
      {"a frame and a short tail of 3 bytes", {a, b}, {15}, 1},
      {"an empty reply body (length 4) between others", {a, c, b}, {14}, 1},
      {"many in one read, split over three", {a, b, c, d, a}, {100, 200}, 3},
      {"a frame longer than one read", {d}, {128, 128}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Bytes stream = Join(k.frames);
    tcpframe::FrameStream s;
    std::vector<Bytes> got;
    std::string why;
    size_t at = 0;
    for (size_t i = 0; i < k.reads.size(); ++i) {
      ASSERT_TRUE(s.Feed(std::span<const uint8_t>(stream).subspan(at, k.reads[i]), got, why)) << why;
      at += k.reads[i];
      if (i == 0) {
        EXPECT_EQ(got.size(), k.frames_after_first_read);
      }
    }
    if (k.reads.empty()) {
      ASSERT_TRUE(s.Feed(stream, got, why)) << why;
    } else {
      ASSERT_TRUE(s.Feed(std::span<const uint8_t>(stream).subspan(at), got, why)) << why;
    }
    EXPECT_EQ(got, k.frames);
    EXPECT_EQ(s.Pending(), 0u);
  }
}

TEST(FrameStream, UnfinishedFrameWaits) {
  tcpframe::FrameStream s;
  std::vector<Bytes> got;
  std::string why;
  const Bytes a = Frame(10, 1);
  const Bytes head{25, 0, 0, 0, 9, 9};
  // 30 bytes: a frame of 10, then a length word of 25 with only 20 bytes behind it.
  Bytes read = Join({a, head, Bytes(14, 9)});
  ASSERT_EQ(read.size(), 30u);
  ASSERT_TRUE(s.Feed(read, got, why));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], a);
  EXPECT_EQ(s.Pending(), 20u);
  ASSERT_TRUE(s.Feed(Bytes(5, 9), got, why));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].size(), 25u);
  EXPECT_EQ(s.Pending(), 0u);
}

TEST(FrameStream, LengthsThatBreakTheStream) {
  struct Case {
    Bytes bytes;
    const char* why;
  } cases[] = {
      {{0, 0, 0, 0}, "frame length word 0, below 4"},
      {{3, 0, 0, 0, 1, 2}, "frame length word 3, below 4"},
      {{1, 0, 0x80, 0}, "frame length word 8388609, above the limit of 8388608"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "frame length word 4294967295, above the limit of 8388608"},
  };
  for (const Case& k : cases) {
    tcpframe::FrameStream s;
    std::vector<Bytes> got;
    std::string why;
    // A good frame before the bad word still comes out.
    EXPECT_FALSE(s.Feed(Join({Frame(6, 7), k.bytes}), got, why));
    EXPECT_EQ(why, k.why);
    ASSERT_EQ(got.size(), 1u) << k.why;
    EXPECT_TRUE(s.Broken());
    EXPECT_EQ(s.Pending(), 0u);
    // Nothing after a broken word is trusted.
    EXPECT_FALSE(s.Feed(Frame(6, 7), got, why));
    EXPECT_EQ(got.size(), 1u);
  }
}

}  // namespace
