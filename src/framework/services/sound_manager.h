#pragma once
// The sound service: one background music and one effect at a time, by clip name, from the
// sound packages; the music and sound switches live in the device preferences.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"

class SoundManager : public engine::Component {
 public:
  SoundManager() = default;
  SoundManager(const SoundManager&) = delete;

  // The live service, or null before the content update made it (every static call below is
  // safe then and does nothing).
  static inline SoundManager* Instance = nullptr;

  static constexpr const char* kSoundOnKey = "SoundOn";
  static constexpr const char* kMusicOnKey = "MusicOn";

  bool soundOn = true;
  bool musicOn = true;
  // Empty until the service's own sound preload has ended.
  std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> audioClip;

  void PlayMusic(const std::string& music);
  void PlaySound(const std::string& sound);
  void PauseBackmusic();
  // Resumes a paused music, or starts one that was set up (or stopped) while it could not play.
  void ReplayBackmusic();
  void StopBackmusic();
  engine::Routine LoadSound();

  // The settings screen's switches: music off pauses the music, on resumes it. Each change is
  // written to the preferences at once (switches written straight into the fields are caught
  // within a frame).
  void SetMusicOn(bool on);
  void SetSoundOn(bool on);

  // The current sources, or null.
  engine::audio::AudioSource* MusicSource() const { return musicSource_.Get(); }
  engine::audio::AudioSource* SoundSource() const { return soundSource_.Get(); }

  // Makes the persistent object "SoundManager" with the service, once per process.
  static SoundManager* Create();

  // Safe whether or not the service exists.
  static void Music(const std::string& music);
  static void Sound(const std::string& sound);
  static void PauseMusic();
  static void ReplayMusic();
  static void StopMusic();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SaveSwitches();
  engine::audio::AudioSource* Source(engine::Ref<engine::audio::AudioSource>& slot);

  engine::Ref<engine::audio::AudioSource> musicSource_;
  engine::Ref<engine::audio::AudioSource> soundSource_;
  bool savedSoundOn_ = true;
  bool savedMusicOn_ = true;
  bool quitDone_ = false;
};
