/*
 * Shows one tower kind as a list row and turns taps into a selection or, in the placement mode, a
 * new facing. SetContent stores the tower, then redraws the frame, upgrade bar, picture, tint and
 * facing from it. OnClick writes the facing into the shared TowerData before handing it to
 * BattleSystem and PlayerSystem, so receivers see the turned tower. Selection is settled by
 * EventRefreshTower, where rows compare their own tower id with the one announced.
 */
#include "screens/hud/tower_list_item.h"

#include <string>

#include "battle/hubs/battle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/singleton.h"
#include "framework/ui/button_effect.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "screens/hud/game_panel.h"
#include "screens/hud/hud_timings.h"
#include "screens/hud/tower_info.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "TowerListItem";
constexpr int kSpringType = 11;  // drawn sliced at a fixed size: its picture is wider than tall
using D = Define::Direction;
}  // namespace

void TowerListItem::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  select = screenparts::Child<Image>(t, "Select", kOwner);
  icon = screenparts::Child<Image>(t, "Icon", kOwner);
  level = screenparts::Child<Text>(t, "Level", kOwner);
  progressBar = screenparts::Child<engine::ui::Slider>(t, "ProgressBar", kOwner);
  // The row's own node is the button, and gets a ButtonEffect if it has none.
  auto* b = t->GetComponent<ButtonEffect>();
  if (!b) b = t->AddComponent<ButtonEffect>();
  b->AddListener([this] { OnClick(); }, false);
}

// This is the facing that the unrotated picture stands for, so it has to agree with the entries of
// angle 0 in NextFacing: Left for type 1, Up for types 2 to 4.
Define::Direction TowerListItem::DefaultFacing(int directionType, Define::Direction current) {
  switch (directionType) {
    case 0: return D::None;
    case 1: return D::Left;
    case 2:
    case 3:
    case 4: return D::Up;
    default: return current;
  }
}

// Angles are absolute, not added to the present one. Types 1 and 2 flip between opposite sides,
// and type 4 between Up and Left. Type 3 visits all four in the order Up, Left, Right, Down, so
// its angles run 0, 90, 270, 180 and then back to 0.
TowerListItem::Turn TowerListItem::NextFacing(int directionType, Define::Direction f) {
  switch (directionType) {
    case 1:
      if (f == D::Right) return {D::Left, 0};
      if (f == D::Left) return {D::Right, 180};
      break;
    case 2:
      if (f == D::Down) return {D::Up, 0};
      if (f == D::Up) return {D::Down, 180};
      break;
    case 3:
      if (f == D::Up) return {D::Left, 90};
      if (f == D::Left) return {D::Right, 270};
      if (f == D::Right) return {D::Down, 180};
      if (f == D::Down) return {D::Up, 0};
      break;
    case 4:
      if (f == D::Left) return {D::Up, 0};
      if (f == D::Up) return {D::Left, 90};
      break;
    default: break;
  }
  return {f, -1};
}

void TowerListItem::ShowSelect() {
  if (select) select->GetNode()->SetActive(isSelect);
}

// A main base at level 3 locks a tower that needs 4, but not one that needs 3. Without a table row
// the tower counts as unlocked.
bool TowerListItem::IsLocked() const {
  return towerData && towerData->Reference && PlayerData::MainBaseLevel < towerData->Reference->main_base_level();
}

void TowerListItem::SetContent(std::shared_ptr<TowerData> data) {
  towerData = std::move(data);
  ShowSelect();
  if (!towerData) return;
  SetRefreshTime();
  const auto& row = towerData->Reference;
  if (row) {
    // Both branches set the image type, so a row refilled with another tower doesn't stay sliced.
    if (row->tower_type() == kSpringType) {
      Global::SetSprite(icon, "tower", row->tower_icon(), engine::Vec2{80, 40});
      if (icon) icon->SetType(engine::ui::Image::Type::Sliced);
    } else {
      Global::SetSprite(icon, "tower", row->tower_icon(), true);
      if (icon) icon->SetType(engine::ui::Image::Type::Simple);
    }
  }
  SetWeight();
  if (level) level->SetText(std::to_string(towerData->TowerLevel));
  // A missing row passes -1, which matches no case and keeps the present facing.
  direction = DefaultFacing(row ? row->direction_type() : -1, direction);
  towerData->Direction = direction;
  // Turns the picture back to angle 0 to match the default facing, so any refill undoes the turns
  // made by taps.
  if (icon) icon->GetNode()->SetLocalRotation(0);
}

void TowerListItem::SetRefreshTime() {
  if (towerData && towerData->TowerLevelMarkup) {
    if (progressBar && !progressBar->GetNode()->ActiveSelf()) progressBar->GetNode()->SetActive(true);
    // Dropping the old repeat first keeps a single one running however often the row is refilled.
    CancelInvoke("RefreshTime");
    InvokeRepeating("RefreshTime", 0, hudtiming::kTimerRefresh, [this] { RefreshTime(); });
  } else {
    if (progressBar) progressBar->GetNode()->SetActive(false);
    CancelInvoke("RefreshTime");
  }
}

void TowerListItem::RefreshTime() {
  if (!towerData) return;
  const double remaining = TowerInfo::RemainingSeconds(*towerData);
  if (progressBar) progressBar->SetValue(TowerInfo::UpgradeShare(*towerData, remaining));
  // The repeat is cancelled before the request goes out; otherwise it would be sent again on each
  // tick, ten times a second, until the reply came.
  if (remaining < 0) {
    CancelInvoke("RefreshTime");
    PlayerSystem::SendRefreshTower(towerData->TowerId);
  }
}

// The checks go by priority: a PVP battle clears the tint, then a lock grays the icon, and weight
// counts last, in the placement mode alone.
void TowerListItem::SetWeight() {
  if (!towerData) return;
  if (BattleSystem::Battle == Define::Battle::PVP) {
    Global::SetMaterial(icon, "");
    Global::SetMaterial(select, "");
    return;
  }
  if (IsLocked()) {
    Global::SetMaterial(icon, "Gray");
    return;
  }
  // With a capacity of 20 and 17 in use, 3 is free, so a tower of weight 4 turns gray.
  const int free = GamePanel::WeightCapacity() - GamePanel::WeightInUse();
  if (BattleSystem::IsEmbattle && towerData->Reference && towerData->Reference->weight() > free) {
    Global::SetMaterial(icon, "Gray");
    Global::SetMaterial(select, "Gray");
    return;
  }
  Global::SetMaterial(icon, "");
  Global::SetMaterial(select, "");
}

void TowerListItem::OnClick() {
  if (!towerData) return;
  if (BattleSystem::Battle == Define::Battle::PVP || IsLocked()) return;
  // A tap also moves the guide on, from ChoiceTower to PlaceTower or from ClickTower to
  // LevelupTower. Steps after LevelupTower are left alone.
  if (PlayerData::GuideStep <= Define::GuideStep::LevelupTower) {
    if (PlayerData::GuideStep == Define::GuideStep::ChoiceTower) PlayerData::GuideStep = Define::GuideStep::PlaceTower;
    else if (PlayerData::GuideStep == Define::GuideStep::ClickTower) PlayerData::GuideStep = Define::GuideStep::LevelupTower;
    PlayerSystem::OnRefreshGuideStep();
  }
  const auto& row = towerData->Reference;
  if (BattleSystem::IsEmbattle) {
    const int free = GamePanel::WeightCapacity() - GamePanel::WeightInUse();
    if (!row || row->weight() >= free) return;
    // The first tap selects and keeps the facing; a tap on a row already selected turns it. A type
    // 3 tower facing Up becomes Left with its icon at 90.
    if (isSelect) {
      const Turn turn = NextFacing(row->direction_type(), direction);
      direction = turn.facing;
      if (icon && turn.angle >= 0) icon->GetNode()->SetLocalRotation(turn.angle);
      towerData->Direction = direction;
    }
  }
  isSelect = true;
  if (!isEmbattle) Global::SetMaterial(select, "");
  BattleSystem::OnRestoreTower();
  BattleSystem::OnRefreshTower(towerData);
  PlayerSystem::OnRefreshTower(towerData);
}

void TowerListItem::OnRegEvent() {
  PlayerSystem::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData> d) {
    // Both towers must exist and share an id, so announcing one tower clears the frame on rows of
    // other kinds. The row keeps its own towerData; the announced one goes to SelectTower.
    isSelect = towerData && d && towerData->TowerId == d->TowerId;
    ShowSelect();
    if (isSelect) {
      PlayerSystem::SelectTower = d;
      SetRefreshTime();
    }
  });
  BattleSystem::EventEmbattle.Subscribe(this, [this](bool on) {
    isEmbattle = on;
    // Cleared before SetContent, which draws the frame from isSelect.
    if (on) isSelect = false;
    SetContent(towerData);
  });
  BattleSystem::EventStartGame.Subscribe(this, [this] {
    if (select) select->GetNode()->SetActive(false);
  });
  // Updates the tint alone, because a full SetContent would also reset the facing.
  PlayerSystem::EventRefreshTowerItem.Subscribe(this, [this] { SetWeight(); });
  PlayerSystem::EventOpenDoor.Subscribe(this, [this](Define::Door door) {
    if (door == Define::Door::Plunder) isSelect = false, isEmbattle = true;
    else if (door == Define::Door::PVPSettlement) isSelect = true, isEmbattle = false;
    SetContent(towerData);
  });
  // The refill checks the lock again against the current main-base level.
  PlayerSystem::EventBuildingSpeedup.Subscribe(this, [this](PlayerSystem::ConditionType) { SetContent(towerData); });
  PlayerSystem::EventTowerSpeedup.Subscribe(this, [this] { SetContent(towerData); });
}

// Each subscription made in OnRegEvent is dropped here, since its handler captures this and must
// not outlive the row.
void TowerListItem::OnUnregEvent() {
  PlayerSystem::EventRefreshTower.UnsubscribeOwner(this);
  BattleSystem::EventEmbattle.UnsubscribeOwner(this);
  BattleSystem::EventStartGame.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshTowerItem.UnsubscribeOwner(this);
  PlayerSystem::EventOpenDoor.UnsubscribeOwner(this);
  PlayerSystem::EventBuildingSpeedup.UnsubscribeOwner(this);
  PlayerSystem::EventTowerSpeedup.UnsubscribeOwner(this);
}
