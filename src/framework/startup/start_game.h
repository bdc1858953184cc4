#pragma once
// Entry of the start scene: its start hook builds everything else of the scene.
#include "engine/core/component.h"
#include "framework/core/define.h"

class StartGame : public engine::Component {
 public:
  StartGame() = default;
  StartGame(const StartGame&) = default;

  // Authored with the scene (here: from the command line).
  Define::Server server = Define::Server::Office;
  bool isShowLog = false;

  static inline StartGame* Instance = nullptr;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
