/*
 * Wakes the world panel, opens it on the home base and steps the battle each frame. OnAwake finds
 * the layer nodes that the rest works on, and OnShow resets the battle flags, makes the pools and
 * then builds the saved towers. Between OnRegEvent and OnUnregEvent the hubs' events reach the
 * panel's handlers. OnUpdate chooses the PVE or PVP path by BattleSystem::Battle and marks the
 * board's occupancy last. The flags in BattleSystem are static and shared with the handlers, while
 * the panel's own members track the progress of the battle.
 */
#include "battle/world/battle_panel.h"

#include <algorithm>
#include <random>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/time/clock.h"
#include "framework/core/mdebug.h"
#include "player/player_system.h"

namespace {

// A null parent gives null, so lookups can be chained without checks in between. One missing node
// is then logged again for each node looked up below it: without "Towers", its "Child", "Bases"
// and "HpBar" are reported too.
engine::Node* Child(engine::Node* parent, const char* path) {
  engine::Node* n = parent ? parent->Find(path) : nullptr;
  if (!n) engine::log::Error(std::string("BattlePanel: no child ") + path);
  return n;
}

}  // namespace

BattlePanel::BattlePanel() = default;

int BattlePanel::MainBaseFullHp(int level) {
  auto row = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::BuildingType::MainBase, level);
  if (!row) {
    MDebug::LogError("BattlePanel: no main-base row for level " + std::to_string(level));
    return 0;
  }
  return row->hp();
}

float BattlePanel::HpBarValue() const { return hpBar ? hpBar->Value() : 0.0f; }

void BattlePanel::OnAwake() {
  // Parents come before their children here: towersChild is needed for bases, and bases for the
  // bar. A lookup moved above its parent's would search under null.
  towers = Child(t, "Towers");
  towersChild = Child(towers, "Child");
  monsters = Child(t, "Monsters");
  monstersChild = Child(monsters, "Child");
  backBullets = Child(t, "BackBullets");
  backBulletsChild = Child(backBullets, "Child");
  foreBullets = Child(t, "ForeBullets");
  foreBulletsChild = Child(foreBullets, "Child");
  bases = Child(towersChild, "Bases");
  if (engine::Node* bar = Child(bases, "HpBar")) hpBar = bar->GetComponent<engine::ui::Slider>();
  road.SetLadderParent(towersChild);
  // Comes after the bases lookup, because the buildings sit under that node.
  AwakeBuildings();
}

void BattlePanel::OnShow(const PanelArgs&) {
  // A new game scene opens on the home base, also after a log-out in the middle of a battle,
  // whose flags outlive the scene.
  BattleSystem::IsStartGame = false;
  BattleSystem::IsSettlement = false;
  BattleSystem::Battle = Define::Battle::PVE;
  RememberYieldIcons();
  BattleSystem::NewTowerGrid();
  BattleSystem::OnRefreshWave(wave);
  maxWave = GlobalConfig::GetWaveCount(PlayerData::CurrentCustom);
  // Hit points and bar are both set to full, so the number and the picture agree from the first
  // frame.
  PlayerData::MainBaseHp = MainBaseFullHp(PlayerData::MainBaseLevel);
  SetHpBar(1);
  // The pools must exist before InitPVEEmbattleTowers, since CreateTower takes its towers from the
  // factories made here.
  CreateObjectPool();
  ShowBuildings();
  InitPVEEmbattleTowers();
  ShowBuildingGuide();
}

// Keeps the value in 0 to 1, so 1.2 shows as 1 and -0.5 as 0. Without a bar the call does nothing.
void BattlePanel::SetHpBar(float fraction) {
  if (!(fraction > 0)) fraction = 0;  // NaN too
  if (fraction > 1) fraction = 1;
  if (hpBar) hpBar->SetValue(fraction);
}

// The panel is the owner of each subscription, and the lambdas hold a bare this, so they must be
// gone before the panel is. The handlers taking a record get it as a shared pointer, which keeps
// it alive during the call.
void BattlePanel::OnRegEvent() {
  BattleSystem::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData> d) { BattleSystem_EventRefreshTower(d); });
  BattleSystem::EventStartGame.Subscribe(this, [this] { BattleSystem_EventStartGame(); });
  PlayerSystem::EventRefreshMainBaseHp.Subscribe(this, [this](int hp) { PlayerSystem_EventRefreshMainBaseHp(hp); });
  PlayerSystem::EventShakeScreen.Subscribe(this, [this] { PlayerSystem_EventShakeScreen(); });
  BattleSystem::EventResetGame.Subscribe(this, [this] { BattleSystem_EventResetGame(); });
  PlayerSystem::EventRefreshBuilding.Subscribe(this, [this](ConditionType c) { PlayerSystem_EventRefreshBuilding(c); });
  BattleSystem::EventDestroyTower.Subscribe(this, [this](int i) { BattleSystem_EventDestroyTower(i); });
  BattleSystem::EventResetTower.Subscribe(this, [this] { BattleSystem_EventResetTower(); });
  PlayerSystem::EventRefreshTrainMonster.Subscribe(this, [this] { PlayerSystem_EventRefreshTrainMonster(); });
  PlayerSystem::EventRefreshPVESettlement.Subscribe(
      this, [this](std::shared_ptr<const proto::S2CPVESettlement> s) { PlayerSystem_EventRefreshPVESettlement(s); });
  PlayerSystem::EventRefreshPVPSettlement.Subscribe(
      this, [this](std::shared_ptr<const proto::S2CPVPSettlement> s) { PlayerSystem_EventRefreshPVPSettlement(s); });
  PlayerSystem::EventMatching.Subscribe(this, [this] { PlayerSystem_EventMatching(); });
  BattleSystem::EventInitPVETowers.Subscribe(this, [this] { BattleSystem_EventInitPVETowers(); });
  BattleSystem::EventInitPVPTowers.Subscribe(this, [this] { BattleSystem_EventInitPVPTowers(); });
  PlayerSystem::EventBuildingSpeedup.Subscribe(this, [this](ConditionType c) { PlayerSystem_EventBuildingSpeedup(c); });
  BattleSystem::EventRecreateThroughRoad.Subscribe(this, [this](int p) { BattleSystem_EventRecreateThroughRoad(p); });
  BattleSystem::EventRecreateBombRoad.Subscribe(this, [this] { BattleSystem_EventRecreateBombRoad(); });
  BattleSystem::EventRecreateRoad.Subscribe(this, [this] { BattleSystem_EventRecreateRoad(); });
  BattleSystem::EventPVPCountdownTimeout.Subscribe(this, [this] { BattleSystem_EventPVPCountdownTimeout(); });
  BattleSystem::EventCheckMoveComplete.Subscribe(this, [this] { BattleSystem_EventCheckMoveComplete(); });
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [this] { PlayerSystem_EventRefreshGuideStep(); });
  PlayerSystem::EventRefreshYield.Subscribe(this, [this](proto::ItemType i, int n) { PlayerSystem_EventRefreshYield(i, n); });
}

// Releases by owner what OnRegEvent subscribed, event for event. A subscription added there needs
// its line here, or the hub could call into a panel that no longer exists.
void BattlePanel::OnUnregEvent() {
  BattleSystem::EventRefreshTower.UnsubscribeOwner(this);
  BattleSystem::EventStartGame.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshMainBaseHp.UnsubscribeOwner(this);
  PlayerSystem::EventShakeScreen.UnsubscribeOwner(this);
  BattleSystem::EventResetGame.UnsubscribeOwner(this);
  BattleSystem::EventDestroyTower.UnsubscribeOwner(this);
  BattleSystem::EventResetTower.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshPVESettlement.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshPVPSettlement.UnsubscribeOwner(this);
  PlayerSystem::EventMatching.UnsubscribeOwner(this);
  BattleSystem::EventInitPVETowers.UnsubscribeOwner(this);
  BattleSystem::EventInitPVPTowers.UnsubscribeOwner(this);
  BattleSystem::EventRecreateThroughRoad.UnsubscribeOwner(this);
  BattleSystem::EventRecreateBombRoad.UnsubscribeOwner(this);
  BattleSystem::EventRecreateRoad.UnsubscribeOwner(this);
  BattleSystem::EventPVPCountdownTimeout.UnsubscribeOwner(this);
  BattleSystem::EventCheckMoveComplete.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshBuilding.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshTrainMonster.UnsubscribeOwner(this);
  PlayerSystem::EventBuildingSpeedup.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshYield.UnsubscribeOwner(this);
}

void BattlePanel::OnUpdate() {
  // A pause stops everything below, including the wait for moving towers and the yield icons.
  if (PlayerSystem::IsPause) return;
  const float dt = engine::Time::DeltaTime();
  // Runs in both modes and also outside a battle, ahead of the step, so a road rebuild asked for
  // here comes before this frame's spawns.
  if (!isCheckMoveComplete) WaitForFallingTowers();
  if (BattleSystem::Battle == Define::Battle::PVP) {
    // Once isSettlement is set, the launches and the defeat check stop, even while IsStartGame is
    // still on.
    if (BattleSystem::IsStartGame && !isSettlement) {
      PVPStep(dt);
      CheckPVPDefeat();
      // Repeated each frame of a PVP battle, so the icons stay at rest and their idle times cannot
      // build up.
      ResetYieldTimes();
      RestYieldIcons();
    }
  } else {
    if (!BattleSystem::IsStartGame) BobYieldIcons(dt);
    // Comes before PVEStep, so it judges the board before this frame adds monsters.
    CheckPVEVictory();
    if (BattleSystem::IsStartGame && !isCreateMonsterComplete) PVEStep(dt);
  }
  // Done last, so monsters added by the step above are already counted.
  if (BattleSystem::IsStartGame) MarkOccupancy();
}

void BattlePanel::WaitForFallingTowers() {
  for (const auto& ref : BattleSystem::Towers) {
    const Tower* tw = ref.Get();
    // One live tower that may move again and has not finished is enough to wait another frame.
    // Dead or empty references do not hold it up, and an empty list passes at once.
    if (tw && tw->IsAlive() && tw->IsCanAgainMove && !tw->IsMoveComplete) return;
  }
  // Set before the rebuild is asked for, so a new check requested during that call is not
  // overwritten.
  isCheckMoveComplete = true;
  BattleSystem::OnRecreateRoad();
}

void BattlePanel::MarkOccupancy() {
  // The list is a member so that its storage is reused from frame to frame; it is refilled from
  // nothing each time, and a ladder piece that died drops out by itself.
  ladderPieces_.clear();
  for (const auto& ref : MonsterSystem::Monsters) {
    const Monster* m = ref.Get();
    if (m && m->IsAlive() && m->IsLadder && m->GetNode()) ladderPieces_.push_back(m->GetNode()->LocalPosition());
  }
  // Called even with an empty list, so the road also learns when the last ladder piece is gone.
  road.MarkOccupancy(ladderPieces_);
}

void BattlePanel::CreateRoad() { road.CreateRoad(); }

// ---- Screen shake ------------------------------------------------------------------------

void BattlePanel::PlayerSystem_EventShakeScreen() { StartRoutine(ShakeCamera()); }

// Runs as a routine beside the frame updates: three random turns 0.03 s apart, then upright again,
// about 0.21 s with the closing wait.
engine::Routine BattlePanel::ShakeCamera() {
  // The panel turns about the view axis only; the tilt about the vertical axis that the
  // shake also asks for has no counterpart on a flat board.
  static std::mt19937 random{std::random_device{}()};
  // Gives values from 0 up to, but not including, 1.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) {
    (void)unit(random);
    // The angle lies between -ShakeDelta and ShakeLevel - ShakeDelta. Each turn replaces the last
    // one instead of adding to it, so the panel does not drift.
    t->SetLocalRotation(Define::ShakeLevel * unit(random) - Define::ShakeDelta);
    co_await engine::WaitSeconds{0.03};
  }
  // Without this the panel would stay at the last random angle.
  t->SetLocalRotation(0);
  co_await engine::WaitSeconds{0.12};
}
