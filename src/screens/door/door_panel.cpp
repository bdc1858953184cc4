/*
 * Runs the door transition as a chain of events and timed calls. A close event stores which door
 * it is, slides the leaves shut and schedules OpenDoor, which swaps the board or closes the old
 * panel and then schedules OnOpenDoor. That announces the opening, and the leaves move apart only
 * when the open event reaches this panel. The stored door links the steps, so it must not change
 * between them except through a new close.
 */
#include "screens/door/door_panel.h"

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "engine/tween/node_tweens.h"
#include "framework/services/sound_manager.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/login/screen_parts.h"
#include "screens/pvp/plunder_panel.h"
#include "screens/result/settlement_panel.h"

namespace {
constexpr const char* kPanel = "DoorPanel";

engine::Node* Leaf(engine::Node* root, const char* name) {
  engine::Node* n = root ? root->Find(name) : nullptr;
  if (!n) engine::log::Error(std::string(kPanel) + ": no " + name);
  return n;
}

// The player's own board again, in the home state, behind the shut door.
void RebuildHomeBoard() {
  BattleSystem::IsEmbattle = false;
  MonsterSystem::OnClearMonsters();
  BattleSystem::OnClearTowers();
  BattleSystem::OnInitPVETowers();
}
}  // namespace

void DoorPanel::OnAwake() {
  left = Leaf(t, "Left");
  right = Leaf(t, "Right");
  // Registered under the same strings that Invoke and CancelInvoke use below; a renamed string
  // must change in each place.
  SetOperation("OpenDoor", [this] { OpenDoor(); });
  SetOperation("OnOpenDoor", [this] { OnOpenDoor(); });
}

void DoorPanel::OnRegEvent() {
  PlayerSystem::EventCloseDoor.Subscribe(this, [this](Define::Door d) { PlayerSystem_EventCloseDoor(d); });
  PlayerSystem::EventOpenDoor.Subscribe(this, [this](Define::Door d) { PlayerSystem_EventOpenDoor(d); });
}

void DoorPanel::OnUnregEvent() {
  PlayerSystem::EventCloseDoor.UnsubscribeOwner(this);
  PlayerSystem::EventOpenDoor.UnsubscribeOwner(this);
}

void DoorPanel::OnShow(const PanelArgs&) {
  PutLeaves(kLeftOpenX, kRightOpenX);
  KillTweener();
}

// Stops whichever slides still run and empties the handles, so that an old slide cannot pull a
// leaf against a new one.
void DoorPanel::KillTweener() {
  for (engine::tween::Tween* tw : {&leftCloseTweener, &rightCloseTweener, &leftOpenTweener, &rightOpenTweener}) {
    if (tw->IsActive()) tw->Kill();
    *tw = {};
  }
}

void DoorPanel::PutLeaves(float leftX, float rightX) {
  if (left) left->SetLocalPosition({leftX, 0, 0});
  if (right) right->SetLocalPosition({rightX, 0, 0});
}

void DoorPanel::PlayerSystem_EventCloseDoor(Define::Door value) {
  door = value;
  // Starts from fully open even when a slide was under way; each leaf then travels 1216 units,
  // from 1800 to 584 away from the centre.
  PutLeaves(kLeftOpenX, kRightOpenX);
  KillTweener();
  if (left) leftCloseTweener = engine::tween::DOLocalMoveX(left, kLeftShutX, kSlideSeconds);
  if (right) rightCloseTweener = engine::tween::DOLocalMoveX(right, kRightShutX, kSlideSeconds);
  SoundManager::StopMusic();
  // A close during a running transition starts it again: neither the rebuild nor the opening
  // of the earlier close may still come, or the door would open on the new board too early.
  CancelInvoke("OpenDoor");
  CancelInvoke("OnOpenDoor");
  // The slide takes 1.0 s, so the leaves have been shut for 0.5 s when the board changes.
  Invoke("OpenDoor", kOpenDoorDelay);
}

void DoorPanel::OpenDoor() {
  switch (door) {
    case Define::Door::Plunder:
      BattleSystem::OnShowCanGetResources();
      UIManager::ClosePanel<PlunderPanel>(Define::UILayer::UI);
      break;
    case Define::Door::PVESettlement:
      RebuildHomeBoard();
      UIManager::ClosePanel<SettlementPanel>(Define::UILayer::UI);
      break;
    case Define::Door::PVPSettlement:
      // Set before the rebuild, so the home board is built with the battle mode already back to
      // PVE.
      BattleSystem::Battle = Define::Battle::PVE;
      RebuildHomeBoard();
      UIManager::ClosePanel<SettlementPanel>(Define::UILayer::UI);
      break;
    case Define::Door::PVP:
    case Define::Door::QuitBattle:
      BattleSystem::Battle = Define::Battle::PVE;
      RebuildHomeBoard();
      break;
  }
  Invoke("OnOpenDoor", kOnOpenDoorDelay);
}

void DoorPanel::OnOpenDoor() {
  PlayerSystem::OnOpenDoor(door);
  // Plunder is the one door that did not rebuild the home board in OpenDoor, so the game is not
  // reset for it.
  if (door != Define::Door::Plunder) BattleSystem::OnResetGame();
}

void DoorPanel::PlayerSystem_EventOpenDoor(Define::Door value) {
  PutLeaves(kLeftShutX, kRightShutX);
  KillTweener();
  if (left) leftOpenTweener = engine::tween::DOLocalMoveX(left, kLeftOpenX, kSlideSeconds);
  if (right) rightOpenTweener = engine::tween::DOLocalMoveX(right, kRightOpenX, kSlideSeconds);
  SoundManager::Music(value == Define::Door::Plunder ? Define::Sound::PVPBackMusic : Define::Sound::BackMusic);
}
