// The tower's frame: the passable spell, the explosion, the attack timer, and the drag, release
// and falls of placement.
#include <algorithm>
#include <cmath>

#include "battle/board/block.h"
#include "battle/factory/weapon_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "engine/input/pointer.h"
#include "engine/log/log.h"
#include "engine/time/clock.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "proto/messages.h"

namespace {

using R = proto::TowerReference;

// During the tutorial towers move only at its placement step.
bool TowersMayMove() { return PlayerData::GuideStep > 15 || PlayerData::GuideStep == 3; }

// Where the explosion of a bombed tower shows, from the tower's origin, by footprint.
engine::Vec3 BombOffset(int boxType) {
  switch (boxType) {
    case R::OneRowTwoColumns:
    case R::OneRowFourColumns: return {20, 0, 0};
    case R::TwoRowsOneColumn: return {0, 20, 0};
    case R::TwoRowsTwoColumns: return {20, 20, 0};
    case R::ThreeRowsOneColumn: return {0, 40, 0};
    default: return {0, 0, 0};
  }
}

// The greatest drag column of a footprint.
int DragCap(int boxType) {
  switch (boxType) {
    case R::OneRowTwoColumns:
    case R::TwoRowsTwoColumns: return 28;
    case R::OneRowFourColumns: return 27;
    default: return 29;
  }
}

}  // namespace

void Tower::OnUpdate() {
  if (left_) return;
  if (PlayerSystem::IsPause || BattleSystem::IsSettlement) return;
  if (devour) devour->SetActive(IsDevoured);
  if (IsDevoured) {
    // Eaten: it no longer attacks or moves by hand, but it still comes down when the towers
    // under it go, or the board would wait for it for ever.
    if (TowersMayMove() && IsCanAgainMove) StepFalls();
    return;
  }
  if (through) through->SetActive(IsThrough);
  if (IsThrough) {
    if (icon) icon->SetColor({1, 1, 1, 0.5f});
    throughTime += engine::Time::DeltaTime();
    if (throughTime >= static_cast<float>(allThroughTime) / 1000.0f) {
      throughTime = 0;
      IsThrough = false;
      SetCellsThrough(false);
      BattleSystem::OnRecreateThroughRoad(pathIndex);
    }
    return;
  }
  if (icon) icon->SetColor({1, 1, 1, 1});
  if (IsBomb) {
    Explode();
    return;
  }
  if (BattleSystem::IsStartGame && IsMoveComplete) {
    AttackTimer();
    return;
  }
  if (!TowersMayMove()) return;
  Drag();
  Release();
  if (isCanMove || IsCanAgainMove) StepFalls();
}

void Tower::Explode() {
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Destroy);
  RemoveTowerGrid();
  const R* row = Row();
  const engine::Vec3 at = Position() + BombOffset(row ? row->box_type() : 0);
  if (auto* f = BombFactory::Live("explosion")) f->CreateBomb(towersChild, at);
  LeaveBoard();
}

void Tower::AttackTimer() {
  const R* row = Row();
  if (!row) return;
  time += engine::Time::DeltaTime();
  if (time >= static_cast<float>(row->atk_interval()) / 1000.0f) AttackMonster();
}

// ---- Drag and release ---------------------------------------------------------------------

float Tower::PointerBoardX(engine::Vec2 screen) const {
  // The pointer in the towers layer's child: the board's own frame, whatever lies above it.
  if (towersChild) return towersChild->InverseTransformPoint(engine::Vec3(screen)).x;
  return screen.x;
}

int Tower::DragColumn(float boardX, float fromX, int boxType) {
  // Cut towards zero to whole units, then whole cells.
  const double whole = std::trunc(static_cast<double>(boardX));
  int e = whole > 1e6 ? 1000000 / Define::PerGridWidth
                      : whole < -1e6 ? -1000000 / Define::PerGridWidth
                                     : static_cast<int>(whole) / Define::PerGridWidth;
  if (static_cast<float>(e) > fromX) e = std::min(e, DragCap(boxType));
  if (static_cast<float>(e) < fromX) e = std::max(e, boxType == R::OneRowFourColumns ? 1 : 0);
  return e;
}

void Tower::Drag() {
  if (!IsCanPlace || TowerIndex != -1 || isCanMove) return;
  if (!engine::input::Pointer::Held() || Global::IsClickPlaxButton()) return;
  isPress = true;
  const R* row = Row();
  const int e = DragColumn(PointerBoardX(engine::input::Pointer::Position()), startX, row ? row->box_type() : 0);
  BattleSystem::RoundedX = e;
  engine::Vec3 p = Position();
  p.x = static_cast<float>(Define::PerGridWidth * e);
  p.z = 0;
  t->SetLocalPosition(p);
}

void Tower::Release() {
  if (!IsCanPlace || TowerIndex != -1) return;
  if (!engine::input::Pointer::Released() || !isPress || !ValidMove()) return;
  isPress = false;
  int weight = 0;
  for (const auto& r : BattleSystem::Towers)
    if (const Tower* tw = r.Get(); tw && tw->TowerIndex >= 0)
      if (const R* row = tw->Row()) weight += row->weight();
  const auto base = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::MainBase, PlayerData::MainBaseLevel);
  if (!base) {
    engine::log::Error("Tower: no main base row for level " + std::to_string(PlayerData::MainBaseLevel) +
                       ", the tower stays where it is");
    return;
  }
  if (weight >= base->tower_weight()) return;
  isCanMove = true;
  if (leftLine) leftLine->SetActive(false);
  if (rightLine) rightLine->SetActive(false);
  if (range) range->SetActive(false);
}

// ---- Falls --------------------------------------------------------------------------------

void Tower::StepFalls() {
  const std::int64_t frame = engine::Time::FrameCount();
  // (bottom row, tower) of every tower still to step this frame.
  std::vector<std::pair<int, Tower*>> falling;
  for (Tower* tw : Registry())
    if (!tw->left_ && tw->IsAlive() && tw->fallFrame_ != frame && !tw->IsThrough && !tw->IsBomb &&
        (tw->isCanMove || tw->IsCanAgainMove)) {
      int b = 1 << 20;
      for (const Board::Cell& c : tw->Cells()) b = std::min(b, c.row);
      falling.emplace_back(b, tw);
    }
  // Lowest bottom row first: a tower that lands writes its cells before the one above tests them.
  std::stable_sort(falling.begin(), falling.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto [bottomRow, tw] : falling) {
    if (tw->left_ || !tw->IsAlive() || !(tw->isCanMove || tw->IsCanAgainMove)) continue;
    tw->fallFrame_ = frame;
    tw->FallStep();
  }
}

void Tower::FallStep() {
  const float now = static_cast<float>(engine::Time::Now());
  if (now - previousTime <= fallTime) return;
  fallTime -= 100000.0f * engine::Time::DeltaTime();
  if (isCanMove)
    FirstFallStep();
  else if (IsCanAgainMove)
    AgainFallStep();
  previousTime = now;
}

void Tower::FirstFallStep() {
  BattleSystem::OnHideDestroyButton();
  engine::Vec3 p = Position();
  p.y -= Define::PerGridHeight;
  t->SetLocalPosition(p);
  if (ValidMove()) return;
  p.y += Define::PerGridHeight;
  t->SetLocalPosition(p);
  LandFirst();
}

void Tower::LandFirst() {
  TowerIndex = BattleSystem::TowerCount;
  // The placed towers lead the tower list in placement order. A reset while this tower was on
  // its way down has emptied the list, so the tower puts itself back where its number says.
  {
    auto& list = BattleSystem::Towers;
    std::erase_if(list, [this](const engine::Ref<Tower>& r) { return r.Get() == this; });
    int placed = 0;
    while (placed < static_cast<int>(list.size()) && list[static_cast<std::size_t>(placed)] &&
           list[static_cast<std::size_t>(placed)]->TowerIndex >= 0)
      ++placed;
    list.insert(list.begin() + std::min(placed, TowerIndex), engine::Ref<Tower>(this));
  }
  SetIconButton(true);
  AddToGrid();
  IsMoveComplete = isPlace = true;
  IsCanPlace = isCanMove = false;
  PlayerSystem::OnShakeScreen();
  BattleSystem::OnRefreshTower(TowerData);
  PlayerSystem::OnRefreshTowerItem();
  PlayerSystem::OnShowWeight();
  auto e = std::make_shared<EmbattleTowerData>();
  e->TowerId = TowerData ? TowerData->TowerId : 0;
  e->TowerIndex = TowerIndex;
  e->Direction = TowerData ? TowerData->Direction : Define::Direction::None;
  e->PositionX = static_cast<float>(EmbattleTowerData::WholeUnits(Position().x));
  e->PositionY = static_cast<float>(EmbattleTowerData::WholeUnits(Position().y));
  PlayerSystem::EmbattleTowerDatas.push_back(e);
  BattleSystem::TowerCount += 1;
  if (BattleSystem::IsStartGame) {
    BattleSystem::OnRecreateRoad();
    MonsterSystem::OnMonsterRising();
  }
  if (PlayerData::GuideStep == 3) {
    PlayerData::GuideStep = 4;
    PlayerSystem::OnRefreshGuideStep();
  }
}

void Tower::AgainFallStep() {
  engine::Vec3 p = Position();
  p.y -= Define::PerGridHeight;
  t->SetLocalPosition(p);
  if (BattleSystem::IsStartGame) MonsterSystem::OnMonsterStartFalling(this);
  if (ValidMove()) return;
  p.y += Define::PerGridHeight;
  t->SetLocalPosition(p);
  SetIconButton(true);
  AddToGrid();
  IsMoveComplete = isPlace = true;
  IsCanPlace = IsCanAgainMove = false;
  PlayerSystem::OnRefreshTowerItem();
  PlayerSystem::OnShowWeight();
  if (BattleSystem::IsStartGame) {
    MonsterSystem::OnMonsterStopFalling(this);
  } else if (auto e = PlayerSystem::GetEmbattleTowerData(TowerIndex)) {
    e->PositionX = static_cast<float>(EmbattleTowerData::WholeUnits(p.x));
    e->PositionY = static_cast<float>(EmbattleTowerData::WholeUnits(p.y));
  }
}
