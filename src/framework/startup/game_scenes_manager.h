#pragma once
// Entry of the game scene: music, panel manager, battle HUD and world panel.
#include "engine/core/component.h"

namespace engine::ui {
class Canvas;
}

class GameScenesManager : public engine::Component {
 public:
  GameScenesManager() = default;
  GameScenesManager(const GameScenesManager&) = default;

  // The canvas of its own node; the tower drag converts pointer positions with it.
  engine::ui::Canvas* canvas = nullptr;

  static inline GameScenesManager* Instance = nullptr;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
