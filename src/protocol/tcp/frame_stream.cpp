#include "protocol/tcp/frame_stream.h"

namespace tcpframe {

bool FrameStream::Feed(std::span<const uint8_t> bytes, std::vector<std::vector<uint8_t>>& out, std::string& why) {
  if (broken_) {
    why = "the stream is already broken";
    return false;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  size_t at = 0;
  while (buf_.size() - at >= 4) {
    const uint32_t length = static_cast<uint32_t>(buf_[at]) | static_cast<uint32_t>(buf_[at + 1]) << 8 |
                            static_cast<uint32_t>(buf_[at + 2]) << 16 | static_cast<uint32_t>(buf_[at + 3]) << 24;
    // Below 4 the frame would not even hold its own length: stepping over it cannot find the
    // next frame, and stepping by 0 would never end.
    if (length < 4 || length > max_frame_) {
      why = "frame length word " + std::to_string(length) + (length < 4 ? ", below 4" : ", above the limit of " + std::to_string(max_frame_));
      broken_ = true;
      buf_.clear();
      return false;
    }
    if (buf_.size() - at < length) break;
    out.emplace_back(buf_.begin() + static_cast<std::ptrdiff_t>(at),
                     buf_.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace tcpframe
