#pragma once
// Cuts the byte stream from the game server into whole frames: each frame starts with its own
// length as 4 bytes little-endian, counting those 4 bytes. A frame may arrive over several reads
// and a read may hold several frames; the bytes of an unfinished frame wait for the next read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tcpframe {

// Far above any reply the server makes; a larger length word means a broken stream, not a frame
// worth buffering.
inline constexpr size_t kMaxFrame = 8u << 20;

class FrameStream {
 public:
  explicit FrameStream(size_t max_frame = kMaxFrame) : max_frame_(max_frame) {}

  // Appends `bytes` and moves every frame now whole to the end of `out`, in stream order. False
  // once the stream is broken (a length word below 4 or above the limit; `why` says which): the
  // frames before the bad word were still delivered, nothing after it can be trusted.
  bool Feed(std::span<const uint8_t> bytes, std::vector<std::vector<uint8_t>>& out, std::string& why);

  // Bytes of a frame not yet whole (a short tail counts).
  size_t Pending() const { return buf_.size(); }
  bool Broken() const { return broken_; }

 private:
  size_t max_frame_;
  std::vector<uint8_t> buf_;
  bool broken_ = false;
};

}  // namespace tcpframe
