#pragma once
// One tower kind of a player, and one tower of a saved layout. Lists hold them by shared_ptr:
// a screen row or a tower on the board may keep a record after its list was replaced.
#include <memory>

#include "data/tables/global_config.h"
#include "framework/core/define.h"
#include "player/records/date_time.h"

struct TowerData {
  int TowerId = 0;
  int TowerLevel = 0;
  bool TowerLevelMarkup = false;
  // End of the running upgrade.
  DateTime TowerLevelTime;
  // The tower row for (TowerId, TowerLevel); none when the table lacks it.
  GlobalConfig::Ref<proto::TowerReference> Reference;
  // Facing of a tower of this kind about to be placed.
  Define::Direction Direction = Define::Direction::None;

  // Sets the level and looks the row up again, so the row always matches the level.
  void SetTowerLevel(int level) {
    TowerLevel = level;
    Reference = GlobalConfig::GetTowerReference(TowerId, TowerLevel);
  }
};

struct EmbattleTowerData {
  int TowerId = 0;
  // Placement number (BattleSystem::TowerCount when the tower landed).
  int TowerIndex = 0;
  Define::Direction Direction = Define::Direction::None;
  // Whole board units held in floats.
  float PositionX = 0;
  float PositionY = 0;

  // A board position as it is stored and sent: the fraction dropped (toward zero), held within
  // int32 first so that no value makes the conversion undefined; not-a-number gives 0.
  static int32_t WholeUnits(float position);
};
