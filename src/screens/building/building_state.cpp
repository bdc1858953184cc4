/*
 * Copies the player's stored values for one building number into a plain struct. The result is a
 * snapshot, so call again after an upgrade starts or ends. An unknown number gives the defaults,
 * with known false.
 */
#include "screens/building/building_state.h"

#include "player/records/player_data.h"

BuildingState BuildingStateOf(int conditionType) {
  using P = PlayerData;
  switch (conditionType) {
    case 1: return {true, P::MainBaseLevel, P::MainBaseLevelMarkup, P::MainBaseLevelTime, "mainbase"};
    case 2: return {true, P::GoldBaseLevel, P::GoldBaseLevelMarkup, P::GoldBaseLevelTime, "gold"};
    case 3: return {true, P::FoodBaseLevel, P::FoodBaseLevelMarkup, P::FoodBaseLevelTime, "food"};
    case 4: return {true, P::WoodBaseLevel, P::WoodBaseLevelMarkup, P::WoodBaseLevelTime, "wood"};
    case 5: return {true, P::MonsterTowerLevel, P::MonsterTowerMarkup, P::MonsterTowerLevelTime, "monstertower"};
    default: return {};
  }
}
