#include "framework/services/loading_hooks.h"

#include "framework/core/hooks.h"
#include "framework/services/sdk_manager.h"
#include "framework/services/sound_manager.h"

void InstallLoadingHooks() {
  // The sound service is made only at the end of the content update: until then these do nothing.
  Hooks::PlayMusic = [](const std::string& music) { SoundManager::Music(music); };
  Hooks::PlaySound = [](const std::string& sound) { SoundManager::Sound(sound); };
  Hooks::TouchDeviceBridge = [] { SDKManager::GetInstance(); };
}
