#pragma once
// A home-base building's level, running upgrade and icon, read from the player's values by its
// condition type (MainBase 1 .. MonsterTower 5).
#include "player/records/date_time.h"

struct BuildingState {
  bool known = false;  // false for a type outside 1..5
  int level = 0;
  bool markup = false;
  DateTime finish;
  const char* icon = "";  // sprite of the atlas "item"
};

BuildingState BuildingStateOf(int conditionType);
