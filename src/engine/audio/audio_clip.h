#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

// A sound (WAV or OGG) kept as its file bytes; decoded for the mixer on first
// play while the audio device is open. Without a device it still knows its
// length where the format tells it, so sources keep their state headless.
class AudioClip {
 public:
  AudioClip(std::string name, std::vector<std::uint8_t> bytes);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Null with a reason when the bytes are neither WAV nor OGG.
  static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<std::uint8_t> bytes,
                                              std::string* error = nullptr);

  const std::string& Name() const { return name_; }
  // Seconds; 0 when unknown.
  double Length() const { return length_; }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // The decoded chunk, or null when no device is open or decoding failed.
  Mix_Chunk* Chunk();

 private:
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  double length_ = 0;
  Mix_Chunk* chunk_ = nullptr;
  bool decode_failed_ = false;
  std::uint64_t device_generation_ = 0;
};

// The mixer device. Opening fails quietly without sound hardware; everything
// then keeps working silently.
bool OpenDevice();
void CloseDevice();
bool DeviceOpen();
// Bumped on every open, so clips decoded for an earlier device decode again.
std::uint64_t DeviceGeneration();

}  // namespace engine::audio
