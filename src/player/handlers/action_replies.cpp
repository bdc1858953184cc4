// Replies to the player's actions: upgrades, training, yields and drops, battle results, the
// PVP match, speed-ups, chapter rewards, the shop and the tutorial.
//
// TO FILL: every body below is still empty (registered in PlayerSystem::RegisterMessage, so the
// order is fixed); each follows the pattern of reply_common.h: Parse, Succeeded or CodeOk,
// store, raise.
#include "player/handlers/reply_common.h"
#include "player/player_system.h"

using namespace replies;

void PlayerSystem::OnRefreshTower(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnLevelupTower(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnRefreshBuilding(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnLevelupBuilding(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnRefreshMonster(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnTrainMonster(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnGetYield(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnGetItem(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnPVESettlement(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnPVPSettlement(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnKeepEmbattle(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnMatching(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnBuildingSpeedup(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnTowerSpeedup(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnMonsterSpeedup(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnGetChapterReward(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnGetDiamond(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnBuyItem(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnGuideStep(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnMonsterTowerGuide(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
void PlayerSystem::OnPVPGuide(int32_t, const std::string&, const Bytes&, int32_t) {}  // TO FILL
