/*
 * Maps an id to its name by position in a fixed table. Entry 0 belongs to First, so the order of
 * the table must follow the numbers in proto_id.h exactly.
 */
#include "protocol/proto_id.h"

#include <array>

namespace ProtoID {
namespace {

// The size comes from Last. Too many names fail to compile, but too few leave empty entries at the
// end, and a swapped pair goes unnoticed.
constexpr std::array<std::string_view, Last> kNames = {
    "C2SLogin",           "S2CLogin",           "C2SRegister",          "S2CRegister",
    "C2SGetCode",         "S2CGetCode",         "C2SChangePassword",    "S2CChangePassword",
    "C2SSystem",          "S2CSystem",          "C2SPlayerInfo",        "S2CPlayerInfo",
    "C2STowerInfo",       "S2CTowerInfo",       "C2SCustomInfo",        "S2CCustomInfo",
    "C2SRefreshTower",    "S2CRefreshTower",    "C2SLevelupTower",      "S2CLevelupTower",
    "C2SRefreshBuilding", "S2CRefreshBuilding", "C2SLevelupBuilding",   "S2CLevelupBuilding",
    "C2SMonsterInfo",     "S2CMonsterInfo",     "C2SRefreshMonster",    "S2CRefreshMonster",
    "C2STrainMonster",    "S2CTrainMonster",    "C2SGetYield",          "S2CGetYield",
    "C2SGetItem",         "S2CGetItem",         "C2SPVESettlement",     "S2CPVESettlement",
    "C2SPVPSettlement",   "S2CPVPSettlement",   "C2SKeepEmbattle",      "S2CKeepEmbattle",
    "C2SMatching",        "S2CMatching",        "C2SChallengedInfo",    "S2CChallengedInfo",
    "C2SBuildingSpeedup", "S2CBuildingSpeedup", "C2STowerSpeedup",      "S2CTowerSpeedup",
    "C2SMonsterSpeedup",  "S2CMonsterSpeedup",  "C2SChapterRewardInfo", "S2CChapterRewardInfo",
    "C2SGetChapterReward", "S2CGetChapterReward", "C2SGetDiamond",      "S2CGetDiamond",
    "C2SBuyItem",         "S2CBuyItem",         "C2SGuideStep",         "S2CGuideStep",
    "C2SMonsterTowerGuide", "S2CMonsterTowerGuide", "C2SPVPGuide",      "S2CPVPGuide",
};

}  // namespace

// Name(2) reads entry 1, "S2CLogin", and Name(64) reads the last entry, 63. The range test comes
// before the subtraction is used as an index, so 0 and negative ids never reach the table. The
// views point at string literals and stay valid for the whole run.
std::string_view Name(int32_t id) {
  if (id < First || id > Last) return {};
  return kNames[static_cast<size_t>(id - First)];
}

}  // namespace ProtoID
