// The home-base buildings on the world panel: levels, upgrade and training timers, yield icons
// and their collection, building clicks and the tutorial pointers. Until they are built the
// panel's calls into them do nothing.
#include "battle/world/battle_panel.h"

void BattlePanel::AwakeBuildings() {}
void BattlePanel::RememberYieldIcons() {}
void BattlePanel::ShowBuildings() {}
void BattlePanel::ShowBuildingGuide() {}
void BattlePanel::ShowChallengedBases() {}
void BattlePanel::ShowBases() {}
void BattlePanel::RestYieldIcons() {}
void BattlePanel::ResetYieldTimes() {}
void BattlePanel::BobYieldIcons(float) {}
void BattlePanel::PlayerSystem_EventRefreshBuilding(ConditionType) {}
void BattlePanel::PlayerSystem_EventRefreshTrainMonster() {}
void BattlePanel::PlayerSystem_EventBuildingSpeedup(ConditionType) {}
void BattlePanel::PlayerSystem_EventRefreshGuideStep() {}
void BattlePanel::PlayerSystem_EventRefreshYield(proto::ItemType, int) {}
