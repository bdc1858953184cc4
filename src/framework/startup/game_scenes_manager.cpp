/*
 * Opens the game scene: Awake publishes the instance and finds the canvas, then Start plays the
 * music and adds the panel manager before the hooks show the panels.
 */
#include "framework/startup/game_scenes_manager.h"

#include "engine/ui/canvas.h"
#include "framework/core/hooks.h"
#include "framework/ui/ui_manager.h"

void GameScenesManager::Awake() {
  Instance = this;
  canvas = GetComponent<engine::ui::Canvas>();
}

void GameScenesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameScenesManager::Start() {
  Hooks::Call(Hooks::PlayMusic, std::string(Define::Sound::BackMusic));
  AddComponent<UIManager>();
  Hooks::Call(Hooks::ShowGamePanel);
  Hooks::Call(Hooks::ShowBattlePanel);
}
