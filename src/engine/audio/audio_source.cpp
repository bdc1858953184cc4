/*
 * Plays clips by running two things side by side: a state and position advanced by the frame
 * clock, and, when a device is open, a mixer channel that makes the sound. A static table maps
 * each channel to the source that last started on it, and the calls that touch a playing channel
 * check it first. Play, Stop and destruction all go through Halt, which gives the channel up.
 */
#include "engine/audio/audio_source.h"
#include "engine/core/json_number.h"

#include <SDL_mixer.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace engine::audio {
namespace {

// Which source a channel belongs to: a channel that finished by itself may be
// handed to another source, and the first one must not halt it then.
std::vector<const AudioSource*>& Owners() {
  // The pointers are not owning; the destructor's Halt clears a source's entry before the source
  // goes away.
  static std::vector<const AudioSource*> owners;
  return owners;
}

bool Owns(int channel, const AudioSource* source) {
  auto& o = Owners();
  return channel >= 0 && channel < static_cast<int>(o.size()) && o[channel] == source;
}

}  // namespace

// The copy shares the clip and settings but starts stopped at position 0 with no channel, so two
// sources do not claim the same one.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      pitch_(other.pitch_),
      volume_(other.volume_),
      play_on_awake_(other.play_on_awake_) {}

AudioSource::~AudioSource() { Halt(); }

std::shared_ptr<Component> AudioSource::Clone() const { return std::make_shared<AudioSource>(*this); }

void AudioSource::ReadFields(const nlohmann::json& f) {
  if (!f.is_object()) return;
  // Missing keys keep the present values, and pitch and volume go through their setters to be
  // clamped.
  loop_ = f.value("loop", loop_);
  SetPitch(JsonFloatOr(f, "pitch", pitch_));
  SetVolume(JsonFloatOr(f, "volume", volume_));
  play_on_awake_ = f.value("playOnAwake", play_on_awake_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume > 0 ? (volume < 1 ? volume : 1) : 0;  // NaN too becomes 0
  // The mixer takes whole steps up to 128, so a volume of 0.5 becomes 64.
  if (Owns(channel_, this)) Mix_Volume(channel_, static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void AudioSource::Play() {
  if (!clip_) return;
  Halt();
  state_ = State::Playing;
  position_ = 0;
  Mix_Chunk* chunk = clip_->Chunk();
  if (!chunk) return;  // no device: the state alone plays
  const int ch = Mix_PlayChannel(-1, chunk, loop_ ? -1 : 0);
  // With all channels busy the source stays in Playing and runs silently.
  if (ch < 0) return;
  auto& owners = Owners();
  if (ch >= static_cast<int>(owners.size())) owners.resize(ch + 1, nullptr);
  owners[ch] = this;
  channel_ = ch;
  Mix_Volume(ch, static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (Owns(channel_, this)) Mix_Pause(channel_);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (Owns(channel_, this)) Mix_Resume(channel_);
}

void AudioSource::Stop() {
  Halt();
  state_ = State::Stopped;
  position_ = 0;
}

void AudioSource::Halt() {
  if (Owns(channel_, this)) {
    // The entry is cleared even with the device closed, when there is no channel left to halt.
    if (DeviceOpen()) Mix_HaltChannel(channel_);
    Owners()[channel_] = nullptr;
  }
  channel_ = -1;
}

void AudioSource::Awake() {
  if (play_on_awake_) Play();
}

void AudioSource::Update() {
  if (state_ != State::Playing || !clip_) return;
  Engine* engine = GetEngine();
  const double dt = engine ? engine->GetClock().UnscaledDeltaTime() : 0.0;
  position_ += dt * pitch_;
  const double length = clip_->Length();
  // This return also protects the loop below, which would not end with a length of 0.
  if (length <= 0) return;  // unknown length: plays until stopped
  // Subtracting keeps the overshoot: with a length of 2, position 4.5 wraps to 0.5.
  if (loop_) {
    while (position_ >= length) position_ -= length;
  } else if (position_ >= length) {
    Stop();
  }
}

void AudioSource::OnDisable() { Stop(); }

void RegisterComponents() { ComponentRegistry::Global().Register<AudioSource>("AudioSource"); }

}  // namespace engine::audio
