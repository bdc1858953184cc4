#pragma once
// One entry of the attack log: attacks the player made and attacks the player suffered.
#include <memory>
#include <string>
#include <vector>

#include "player/records/date_time.h"
#include "player/records/monster_data.h"
#include "player/records/tower_data.h"

struct ChallengedData {
  std::string ChallengeAccount;   // the attacker
  std::string ChallengedAccount;  // the defender
  int Gold = 0;
  int Food = 0;
  int Wood = 0;
  // The attacking monsters: id, count and row.
  std::vector<std::shared_ptr<PVPMonsterData>> ChallengeMonsters;
  // The defender's tower kinds: id, level and row.
  std::vector<std::shared_ptr<TowerData>> ChallengedTowers;
  std::vector<std::shared_ptr<EmbattleTowerData>> ChallengedEmbattleTowers;
  ::DateTime DateTime;
  bool Success = false;  // the attacker won
};
