// The world panel's pools, its towers and layouts, the tower list's changes and the road
// rebuilds the board's changes ask for.
#include <algorithm>
#include <string>

#include "battle/board/tower_layout.h"
#include "battle/factory/monster_factory.h"
#include "battle/factory/tower_factories.h"
#include "battle/factory/weapon_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/tower/tower.h"
#include "battle/world/battle_panel.h"
#include "engine/log/log.h"
#include "framework/content/global_pools.h"
#include "player/player_system.h"

namespace {

// Ours: made once per scene (the pools die with it).
bool PoolsAlive() { return MonsterFactory::Instance != nullptr; }

// Height at which a new tower of a footprint is made: its top cell in the highest tower row.
float NewTowerY(int boxType) {
  // Each extra row lowers the start by 40 units: one row starts at 760, two at 720 and three at
  // 680. An unknown footprint also gets 760, but WithTowerFactory then refuses it.
  switch (boxType) {
    case 4:
    case 5: return 720;
    case 6: return 680;
    default: return 760;
  }
}

// The factory of a footprint, as a call on it; nothing (logged) for a missing one.
template <class Call>
Tower* WithTowerFactory(int boxType, Call&& call) {
  // Each case hands over its own factory type, so the call must be generic, like the auto& lambdas
  // in both CreateTower overloads. A factory that is not live leaves the switch by its break and
  // ends at the null return.
  switch (boxType) {
    case 1: if (auto* f = Tower1Row1ColumnFactory::Live("tower")) return call(*f); break;
    case 2: if (auto* f = Tower1Row2ColumnsFactory::Live("tower")) return call(*f); break;
    case 3: if (auto* f = Tower1Row4ColumnsFactory::Live("tower")) return call(*f); break;
    case 4: if (auto* f = Tower2Rows1ColumnFactory::Live("tower")) return call(*f); break;
    case 5: if (auto* f = Tower2Rows2ColumnsFactory::Live("tower")) return call(*f); break;
    case 6: if (auto* f = Tower3Rows1ColumnFactory::Live("tower")) return call(*f); break;
    default: engine::log::Error("BattlePanel: no tower of footprint " + std::to_string(boxType));
  }
  return nullptr;
}

}  // namespace

void BattlePanel::CreateObjectPool() {
  // MonsterFactory stands for the whole set: while it lives, none of the pools is added again, so
  // a second show in the same scene keeps the existing ones.
  if (PoolsAlive()) return;
  Global::AddModelObjectPool<BulletFactory>(Define::Model::Bullet, 100, 10);
  Global::AddModelObjectPool<MonsterFactory>(Define::Model::Monster, 100, 10);
  Global::AddModelObjectPool<Tower1Row1ColumnFactory>(Define::Model::Tower1Row1Column, 100, 2);
  Global::AddModelObjectPool<Tower1Row2ColumnsFactory>(Define::Model::Tower1Row2Columns, 100, 2);
  Global::AddModelObjectPool<Tower1Row4ColumnsFactory>(Define::Model::Tower1Row4Columns, 100, 2);
  Global::AddModelObjectPool<Tower2Rows1ColumnFactory>(Define::Model::Tower2Rows1Column, 100, 2);
  Global::AddModelObjectPool<Tower2Rows2ColumnsFactory>(Define::Model::Tower2Rows2Columns, 100, 2);
  Global::AddModelObjectPool<Tower3Rows1ColumnFactory>(Define::Model::Tower3Rows1Column, 100, 2);
  Global::AddModelObjectPool<MusherFactory>(Define::Model::Musher, 100, 0);
  Global::AddModelObjectPool<GuillotineFactory>(Define::Model::Guillotine, 100, 0);
  Global::AddEffectObjectPool<BombFactory>(Define::Effect::Bomb, 100, 0);
}

// ---- Towers ------------------------------------------------------------------------------

Tower* BattlePanel::CreateTower() {
  // towerData is the real input here, so a caller fills it first, as
  // BattleSystem_EventRefreshTower does. Without its table row there is no footprint to choose a
  // factory by.
  if (!towerData || !towerData->Reference) {
    engine::log::Error("BattlePanel: a tower to place without a tower row");
    return nullptr;
  }
  const int box = towerData->Reference->box_type();
  // The last column is 32, so a footprint two columns wide stops at 31. The four-column one runs
  // from 1 to 30, which fits a column counted from its second cell: 1 covers 0 to 3, and 30 covers
  // 29 to 32.
  int high = 32;
  if (box == 2 || box == 5) high = 31;
  if (box == 3) high = 30;
  const int low = box == 3 ? 1 : 0;
  // The clamped column is written back to the hub, so later readers of RoundedX see the column the
  // tower was given. A RoundedX of 35 for a two-column tower becomes 31, which gives x = 1240.
  BattleSystem::RoundedX = std::clamp(BattleSystem::RoundedX, low, high);
  const engine::Vec3 at{40.0f * static_cast<float>(BattleSystem::RoundedX), NewTowerY(box), 0};
  Tower* tower = WithTowerFactory(box, [&](auto& f) {
    return f.CreateTower(towerData, towers, towersChild, foreBulletsChild, backBulletsChild, at);
  });
  // Only a tower the factory really gave joins the list, so a failed creation leaves no empty
  // entry behind.
  if (tower) BattleSystem::Towers.emplace_back(tower);
  return tower;
}

Tower* BattlePanel::CreateTower(const std::shared_ptr<EmbattleTowerData>& entry) {
  if (!towerData || !towerData->Reference || !entry) {
    engine::log::Error("BattlePanel: a saved tower without a tower row");
    return nullptr;
  }
  // The saved position is used as it stands, without the column clamp of the other overload;
  // BuildLayout has put the entry through its check before calling this.
  const engine::Vec3 at{entry->PositionX, entry->PositionY, 0};
  Tower* tower = WithTowerFactory(towerData->Reference->box_type(), [&](auto& f) {
    return f.CreateTower(towerData, entry, towers, towersChild, foreBulletsChild, backBulletsChild, at);
  });
  if (tower) BattleSystem::Towers.emplace_back(tower);
  return tower;
}

void BattlePanel::BattleSystem_EventRefreshTower(const std::shared_ptr<TowerData>& data) {
  // Unless IsEmbattle or IsStartGame is set, the request is dropped without a log line.
  if (!data || (!BattleSystem::IsEmbattle && !BattleSystem::IsStartGame)) return;
  // towerData gets a record of its own, so a later change of id, level or direction in the
  // sender's record does not reach it. Only these four fields are carried over.
  auto copy = std::make_shared<TowerData>();
  copy->TowerId = data->TowerId;
  copy->TowerLevel = data->TowerLevel;
  copy->Reference = data->Reference;
  copy->Direction = data->Direction;
  towerData = copy;
  CreateTower();
}

// ---- Layouts -----------------------------------------------------------------------------

int BattlePanel::BuildLayout(std::vector<std::shared_ptr<EmbattleTowerData>>& entries,
                             std::shared_ptr<TowerData> (*towerOf)(int), const char* whose) {
  // Towers still listed from an earlier layout that have left the board are forgotten, so the
  // tower list and the layout start in step.
  std::erase_if(BattleSystem::Towers, [](const engine::Ref<Tower>& r) { return !r.Get() || !r.Get()->IsAlive(); });
  Board::LayoutCheck check;
  // Holds the entries whose towers were built, in their old order; its size is the next free
  // placement number.
  std::vector<std::shared_ptr<EmbattleTowerData>> kept;
  kept.reserve(entries.size());
  for (const auto& e : entries) {
    if (!e) continue;
    auto t = towerOf(e->TowerId);
    if (!t || !t->Reference) {
      engine::log::Error(std::string("BattlePanel: ") + whose + " layout names tower " + std::to_string(e->TowerId) +
                         " without a tower record, skipped");
      continue;
    }
    if (!check.Accept(Board::EntryOf(*e, t->Reference.get()))) continue;  // logged by the check
    // Placement numbers are positions in the layout; a skipped entry moves the later ones up.
    if (e->TowerIndex != static_cast<int>(kept.size())) e->TowerIndex = static_cast<int>(kept.size());
    auto d = std::make_shared<TowerData>();
    d->TowerId = e->TowerId;
    d->TowerLevel = t->TowerLevel;
    d->Reference = t->Reference;
    d->Direction = e->Direction;
    // CreateTower(e) reads the footprint and the record from the member, so it must be set for
    // each entry first. After the loop it still holds the last record tried.
    towerData = d;
    // An entry without a tower is left out of kept, and the next one takes over its number.
    if (!CreateTower(e)) continue;
    kept.push_back(e);
  }
  // Entries are only ever dropped, not added or reordered, so equal sizes mean equal lists and the
  // copy can be skipped.
  if (kept.size() != entries.size()) entries = kept;
  return static_cast<int>(kept.size());
}

void BattlePanel::InitPVEEmbattleTowers() {
  // The player's own list is passed by reference, so refused entries leave it for good, and
  // TowerCount is the number of towers built, not the number saved.
  BattleSystem::TowerCount = BuildLayout(PlayerSystem::EmbattleTowerDatas, &PlayerSystem::GetTowerData, "the saved");
  PlayerSystem::OnShowWeight();
}

void BattlePanel::InitPVPEmbattleTowers() {
  ShowChallengedBases();
  RestYieldIcons();
  // The opponent's layout starts on a new grid. The count that BuildLayout gives is not used here,
  // so TowerCount keeps its value.
  BattleSystem::NewTowerGrid();
  BuildLayout(PlayerSystem::ChallengedEmbattleTowerDatas, &PlayerSystem::GetChallengedTowerData, "the opponent's");
}

void BattlePanel::BattleSystem_EventInitPVETowers() {
  BattleSystem::IsSettlement = false;
  BattleSystem::IsStartGame = false;
  // The grid is renewed before the layout is built on it; the displaced blocks and the ladders of
  // the old road are dealt with after the towers stand.
  BattleSystem::NewTowerGrid();
  InitPVEEmbattleTowers();
  road.RecoverBlocks();
  road.ClearLadders();
}

void BattlePanel::BattleSystem_EventInitPVPTowers() {
  BattleSystem::IsSettlement = false;
  InitPVPEmbattleTowers();
  road.RecoverBlocks();
  road.ClearLadders();
}

// ---- The tower list ----------------------------------------------------------------------

void BattlePanel::BattleSystem_EventDestroyTower(int index) {
  auto& towersList = BattleSystem::Towers;
  auto& saved = PlayerSystem::EmbattleTowerDatas;
  // An empty list is a quiet no-op; only a bad number against a filled list is logged.
  if (towersList.empty()) return;
  // The two lists are parallel; a number outside either changes neither.
  if (index < 0 || index >= static_cast<int>(towersList.size()) || index >= static_cast<int>(saved.size())) {
    engine::log::Error("BattlePanel: no placed tower " + std::to_string(index) + " to destroy");
    return;
  }
  // Both lists lose the same position before anyone is told, so a listener does not find them out
  // of step.
  towersList.erase(towersList.begin() + index);
  saved.erase(saved.begin() + index);
  PlayerSystem::OnRefreshTowerItem();
}

void BattlePanel::BattleSystem_EventResetTower() {
  // Only the tower list is emptied here; the saved layout keeps its entries.
  BattleSystem::Towers.clear();
  PlayerSystem::OnRefreshTowerItem();
}

// ---- Road --------------------------------------------------------------------------------

void BattlePanel::BattleSystem_EventRecreateRoad() {
  // The road is rebuilt before the monsters are told, so that they react to the new one. The two
  // handlers below keep the same order.
  CreateRoad();
  MonsterSystem::OnRefreshRoad();
}

void BattlePanel::BattleSystem_EventRecreateThroughRoad(int pathIndex) {
  CreateRoad();
  MonsterSystem::OnRefreshThroughRoad(pathIndex);
}

void BattlePanel::BattleSystem_EventRecreateBombRoad() {
  // Counts the calls and rebuilds once for a full round of towers: with three towers listed, the
  // first two calls only count and the third rebuilds and starts again at 0. With an empty list
  // every call rebuilds.
  ++moveTowerCount;
  if (moveTowerCount >= static_cast<int>(BattleSystem::Towers.size())) {
    moveTowerCount = 0;
    CreateRoad();
    MonsterSystem::OnRefreshBombRoad();
  }
}

// Arms the check in OnUpdate: WaitForFallingTowers then runs each unpaused frame until the towers
// are still, and sets the flag back.
void BattlePanel::BattleSystem_EventCheckMoveComplete() { isCheckMoveComplete = false; }
