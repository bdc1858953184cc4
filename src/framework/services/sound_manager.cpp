/*
 * Plays one looping music and one effect at a time from clips kept by name. Start launches
 * LoadSound, and until that has filled audioClip a play request finds no clip and returns without
 * effect. The static calls forward to the live instance, and the two audio sources are added on
 * first use. The switches are read in Awake and written back on a change, at quit or on
 * destruction.
 */
#include "framework/services/sound_manager.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/storage/preferences.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_path.h"
#include "framework/core/mdebug.h"

SoundManager* SoundManager::Create() {
  if (Instance) return Instance;
  engine::Node* node = engine::Node::Create("SoundManager");
  engine::DontDestroyOnLoad(node);
  return node->AddComponent<SoundManager>();
}

void SoundManager::Awake() {
  Instance = this;
  auto& prefs = engine::storage::Preferences::Device();
  // A switch missing from the preferences counts as on, and a stored value other than 1 as off.
  soundOn = prefs.GetInt(kSoundOnKey, 1) == 1;
  musicOn = prefs.GetInt(kMusicOnKey, 1) == 1;
  savedSoundOn_ = soundOn;
  savedMusicOn_ = musicOn;
  // The engine's quit: clear the instance and write the switches.
  GetEngine()->Quitting.Subscribe(this, [this] {
    SaveSwitches();
    // Tells OnDestroy that the switches are already written, so it does not save them again during
    // shutdown.
    quitDone_ = true;
    if (Instance == this) Instance = nullptr;
  });
}

void SoundManager::Start() { StartRoutine(LoadSound()); }

void SoundManager::Update() {
  // The saved copies mirror what was last written, so storage is touched only in a frame where a
  // switch differs.
  if (soundOn != savedSoundOn_ || musicOn != savedMusicOn_) SaveSwitches();
}

void SoundManager::OnDestroy() {
  if (!quitDone_) SaveSwitches();
  if (Instance == this) Instance = nullptr;
}

void SoundManager::SaveSwitches() {
  auto& prefs = engine::storage::Preferences::Device();
  prefs.SetInt(kSoundOnKey, soundOn ? 1 : 0);
  prefs.SetInt(kMusicOnKey, musicOn ? 1 : 0);
  prefs.Save();
  savedSoundOn_ = soundOn;
  savedMusicOn_ = musicOn;
}

engine::Routine SoundManager::LoadSound() {
  std::vector<std::string> paths;
  if (AssetLoader::RemoteResourceList)
    for (const auto& item : AssetLoader::RemoteResourceList->FindItem(ContentPath::kSound)) paths.push_back(item.Path);
  co_await AssetLoader::PreloadAssets(true, false, paths);
  audioClip = AssetLoader::GetAudioClip();
  MDebug::Log("音效个数-->" + std::to_string(audioClip.size()));
}

engine::audio::AudioSource* SoundManager::Source(engine::Ref<engine::audio::AudioSource>& slot) {
  if (!slot) slot = AddComponent<engine::audio::AudioSource>();
  return slot.Get();
}

void SoundManager::PlayMusic(const std::string& music) {
  auto it = audioClip.find(music);
  if (it == audioClip.end() || !it->second) return;
  engine::audio::AudioSource* src = Source(musicSource_);
  if (!src) return;
  src->Stop();
  src->SetClip(it->second);
  src->SetLoop(true);
  src->SetPitch(1);
  // The clip is set even with music off, so ReplayBackmusic has something to start when the switch
  // comes back on.
  if (musicOn) src->Play();
}

void SoundManager::PlaySound(const std::string& sound) {
  auto it = audioClip.find(sound);
  // Unlike music, an effect asked for while sound is off is dropped, not kept for later.
  if (it == audioClip.end() || !it->second || !soundOn) return;
  engine::audio::AudioSource* src = Source(soundSource_);
  if (!src) return;
  src->Stop();  // a new effect cuts the previous one off
  src->SetClip(it->second);
  src->SetLoop(false);
  src->SetPitch(1);
  src->Play();
}

void SoundManager::PauseBackmusic() {
  if (auto* src = musicSource_.Get(); src && src->IsPlaying()) src->Pause();
}

void SoundManager::ReplayBackmusic() {
  auto* src = musicSource_.Get();
  if (!src || !src->Clip()) return;
  // A paused music goes on from where it stopped, a stopped one is started with Play, and one
  // already playing is left alone.
  if (src->IsPaused()) {
    src->UnPause();
  } else if (!src->IsPlaying()) {
    src->Play();
  }
}

void SoundManager::StopBackmusic() {
  if (auto* src = musicSource_.Get()) src->Stop();
}

void SoundManager::SetMusicOn(bool on) {
  if (on) {
    musicOn = true;
    ReplayBackmusic();
  } else {
    PauseBackmusic();
    musicOn = false;
  }
  SaveSwitches();
}

void SoundManager::SetSoundOn(bool on) {
  // An effect already playing is not cut off; the switch is checked when the next one is asked
  // for.
  soundOn = on;
  SaveSwitches();
}

void SoundManager::Music(const std::string& music) {
  if (Instance) Instance->PlayMusic(music);
}
void SoundManager::Sound(const std::string& sound) {
  if (Instance) Instance->PlaySound(sound);
}
void SoundManager::PauseMusic() {
  if (Instance) Instance->PauseBackmusic();
}
void SoundManager::ReplayMusic() {
  if (Instance) Instance->ReplayBackmusic();
}
void SoundManager::StopMusic() {
  if (Instance) Instance->StopBackmusic();
}
