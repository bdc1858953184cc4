#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine::audio {

// Plays one clip, once or looped, on a mixer channel. Its state (playing,
// paused, position) is kept by the source itself and advanced with the frame
// clock's real time, so it is the same with or without a sound device.
// Pitch changes how fast the position runs; the mixer plays at pitch 1.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;
  std::shared_ptr<Component> Clone() const override;
  void ReadFields(const nlohmann::json& fields) override;

  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetLoop(bool on) { loop_ = on; }
  bool Loop() const { return loop_; }
  void SetPitch(float pitch) { pitch_ = pitch > 0 ? pitch : 0; }
  float Pitch() const { return pitch_; }
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  bool PlayOnAwake() const { return play_on_awake_; }
  void SetPlayOnAwake(bool on) { play_on_awake_ = on; }

  // From the start (also when already playing). Without a clip: nothing.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  // Seconds into the clip.
  double PlaybackTime() const { return position_; }
  // The mixer channel in use, or -1 (no device, or not sounding).
  int Channel() const { return channel_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Halt();

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
  bool play_on_awake_ = false;
  State state_ = State::Stopped;
  double position_ = 0;
  int channel_ = -1;
};

// Makes "AudioSource" known to content templates.
void RegisterComponents();

}  // namespace engine::audio
