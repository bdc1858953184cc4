#pragma once
// The door over the whole screen: two leaves slide shut, the board is cleared and rebuilt behind
// them, and they slide open onto the new board with its music. Closers only name the door
// (`PlayerSystem::OnCloseDoor`); this panel runs every step of the transition.
//
// Times from the close: 0 s the leaves start to shut (1 s) and the music stops; 1.5 s the board
// behind them is rebuilt (`OpenDoor`); 2.0 s the opening is announced (`OnOpenDoor`) and the
// leaves slide open (1 s).
#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"

class DoorPanel : public UIPanelBehaviour {
 public:
  // Leaf x positions; y and z stay 0.
  static constexpr float kLeftOpenX = -1800, kRightOpenX = 1800;
  static constexpr float kLeftShutX = -584, kRightShutX = 584;
  static constexpr float kSlideSeconds = 1.0f;
  static constexpr double kOpenDoorDelay = 1.5;    // close -> board rebuilt
  static constexpr double kOnOpenDoorDelay = 0.5;  // board rebuilt -> opening

  engine::Node* left = nullptr;
  engine::Node* right = nullptr;
  engine::tween::Tween leftCloseTweener, rightCloseTweener, leftOpenTweener, rightOpenTweener;
  // The transition in progress, kept until the next close.
  Define::Door door = Define::Door::Plunder;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void KillTweener();
  void PlayerSystem_EventCloseDoor(Define::Door door);
  void OpenDoor();
  void OnOpenDoor();
  void PlayerSystem_EventOpenDoor(Define::Door door);

 private:
  void PutLeaves(float leftX, float rightX);
};
