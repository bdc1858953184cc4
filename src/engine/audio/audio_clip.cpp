/*
 * Keeps sounds as file bytes and turns them into mixer chunks for whichever audio device is open.
 * OpenDevice raises a shared generation number, and each clip remembers the generation it last
 * decoded for, so Chunk can tell a usable chunk or a known failure from one that belongs to an
 * earlier device. WAV lengths come from the header without a device, while OGG lengths are known
 * only after a first decode.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/log/log.h"

namespace engine::audio {
namespace {

bool g_open = false;
std::uint64_t g_generation = 0;
int g_frequency = 0;
int g_channels = 0;
Uint16 g_format = 0;

// Reads little-endian whatever the host order. The top byte is widened to unsigned first, since
// shifting a value of 128 or more by 24 would not fit a signed int.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Length of a RIFF/WAVE PCM file from its fmt and data chunks; 0 if unknown.
double WavLength(std::span<const std::uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return 0;
  std::uint32_t byte_rate = 0;
  std::size_t p = 12;
  while (p + 8 <= b.size()) {
    const std::uint32_t size = Le32(b.data() + p + 4);
    // The byte rate sits 8 bytes into the fmt body, hence the check that 16 body bytes are really
    // there.
    if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && size >= 16 && p + 8 + 16 <= b.size()) {
      byte_rate = Le32(b.data() + p + 8 + 8);
    } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
      // A data chunk that claims more than the file holds is cut to what is there. With a byte
      // rate of 176400, 352800 data bytes give 2 seconds; data met before any fmt chunk gives 0.
      const std::size_t avail = b.size() - (p + 8);
      const std::size_t data = size < avail ? size : avail;
      return byte_rate ? static_cast<double>(data) / byte_rate : 0;
    }
    if (size > b.size()) return 0;
    // RIFF pads chunks to an even size: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    p += 8 + size + (size & 1);
  }
  return 0;
}

bool IsWav(std::span<const std::uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}
bool IsOgg(std::span<const std::uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::uint8_t> bytes)
    : name_(std::move(name)), bytes_(std::move(bytes)) {
  length_ = WavLength(bytes_);
}

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);  // safe with the device closed: only memory is freed
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<std::uint8_t> bytes,
                                                std::string* error) {
  if (!IsWav(bytes) && !IsOgg(bytes)) {
    if (error) *error = "audio clip " + name + " is neither WAV nor OGG";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(std::move(name), std::move(bytes));
  // Decoding now (when a device is open) tells the length of OGG clips too.
  clip->Chunk();
  return clip;
}

Mix_Chunk* AudioClip::Chunk() {
  if (!g_open) return nullptr;
  if (chunk_ && device_generation_ == g_generation) return chunk_;
  if (chunk_) {  // decoded for an earlier device's format
    Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
  }
  // A failed decode is tried and logged once per device generation, not on every play.
  if (decode_failed_ && device_generation_ == g_generation) return nullptr;
  device_generation_ = g_generation;
  // The stream reads bytes_ in place without copying; the 1 passed to the loader makes it close
  // the stream, also on failure.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk_) {
    decode_failed_ = true;
    log::Error("audio clip " + name_ + " cannot be decoded: " + Mix_GetError());
    return nullptr;
  }
  if (length_ <= 0 && g_frequency > 0 && g_channels > 0) {
    const int sample_bytes = SDL_AUDIO_BITSIZE(g_format) / 8;
    if (sample_bytes > 0)
      length_ = static_cast<double>(chunk_->alen) / (static_cast<double>(g_frequency) * g_channels * sample_bytes);
  }
  return chunk_;
}

bool OpenDevice() {
  if (g_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Info(std::string("no audio device: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::Info(std::string("no audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(32);
  Mix_QuerySpec(&g_frequency, &g_format, &g_channels);
  g_open = true;
  // The first open gives 1, so a new clip, which starts at 0, does not match any open device.
  ++g_generation;
  return true;
}

void CloseDevice() {
  if (!g_open) return;
  Mix_HaltChannel(-1);
  g_open = false;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DeviceOpen() { return g_open; }
std::uint64_t DeviceGeneration() { return g_generation; }

}  // namespace engine::audio
