/*
 * Fixes the message ids as compile-time constants, which lets them serve as case labels in
 * NewMessage and, through Last, as the size of the table behind Name. The range First to Last has
 * no gaps, and both the table lookup and the two predicates depend on that. The predicates decide
 * by range and parity alone, without looking at the single constants.
 */
#pragma once
#include <cstdint>
#include <string_view>

// The kind numbers of every exchange with the game server. An odd id is a
// request, the next even id its reply. Each name is its message class's name,
// except 7 and 8, whose classes are proto::C2SUpdatePassword and
// proto::S2CUpdatePassword.
namespace ProtoID {

// These numbers travel inside the envelope, so changing one changes what the other side
// understands. A reply's id is its request's id plus one: C2SGetItem is 33 and S2CGetItem is 34.
inline constexpr int32_t C2SLogin = 1;
inline constexpr int32_t S2CLogin = 2;
inline constexpr int32_t C2SRegister = 3;
inline constexpr int32_t S2CRegister = 4;
inline constexpr int32_t C2SGetCode = 5;
inline constexpr int32_t S2CGetCode = 6;
inline constexpr int32_t C2SChangePassword = 7;
inline constexpr int32_t S2CChangePassword = 8;
// TcpClient sends its heartbeat under this id.
inline constexpr int32_t C2SSystem = 9;
inline constexpr int32_t S2CSystem = 10;
inline constexpr int32_t C2SPlayerInfo = 11;
inline constexpr int32_t S2CPlayerInfo = 12;
inline constexpr int32_t C2STowerInfo = 13;
inline constexpr int32_t S2CTowerInfo = 14;
inline constexpr int32_t C2SCustomInfo = 15;
inline constexpr int32_t S2CCustomInfo = 16;
inline constexpr int32_t C2SRefreshTower = 17;
inline constexpr int32_t S2CRefreshTower = 18;
inline constexpr int32_t C2SLevelupTower = 19;
inline constexpr int32_t S2CLevelupTower = 20;
inline constexpr int32_t C2SRefreshBuilding = 21;
inline constexpr int32_t S2CRefreshBuilding = 22;
inline constexpr int32_t C2SLevelupBuilding = 23;
inline constexpr int32_t S2CLevelupBuilding = 24;
inline constexpr int32_t C2SMonsterInfo = 25;
inline constexpr int32_t S2CMonsterInfo = 26;
inline constexpr int32_t C2SRefreshMonster = 27;
inline constexpr int32_t S2CRefreshMonster = 28;
inline constexpr int32_t C2STrainMonster = 29;
inline constexpr int32_t S2CTrainMonster = 30;
inline constexpr int32_t C2SGetYield = 31;
inline constexpr int32_t S2CGetYield = 32;
inline constexpr int32_t C2SGetItem = 33;
inline constexpr int32_t S2CGetItem = 34;
inline constexpr int32_t C2SPVESettlement = 35;
inline constexpr int32_t S2CPVESettlement = 36;
inline constexpr int32_t C2SPVPSettlement = 37;
inline constexpr int32_t S2CPVPSettlement = 38;
inline constexpr int32_t C2SKeepEmbattle = 39;
inline constexpr int32_t S2CKeepEmbattle = 40;
inline constexpr int32_t C2SMatching = 41;
inline constexpr int32_t S2CMatching = 42;
inline constexpr int32_t C2SChallengedInfo = 43;
inline constexpr int32_t S2CChallengedInfo = 44;
inline constexpr int32_t C2SBuildingSpeedup = 45;
inline constexpr int32_t S2CBuildingSpeedup = 46;
inline constexpr int32_t C2STowerSpeedup = 47;
inline constexpr int32_t S2CTowerSpeedup = 48;
inline constexpr int32_t C2SMonsterSpeedup = 49;
inline constexpr int32_t S2CMonsterSpeedup = 50;
inline constexpr int32_t C2SChapterRewardInfo = 51;
inline constexpr int32_t S2CChapterRewardInfo = 52;
inline constexpr int32_t C2SGetChapterReward = 53;
inline constexpr int32_t S2CGetChapterReward = 54;
inline constexpr int32_t C2SGetDiamond = 55;
inline constexpr int32_t S2CGetDiamond = 56;
inline constexpr int32_t C2SBuyItem = 57;
inline constexpr int32_t S2CBuyItem = 58;
inline constexpr int32_t C2SGuideStep = 59;
inline constexpr int32_t S2CGuideStep = 60;
inline constexpr int32_t C2SMonsterTowerGuide = 61;
inline constexpr int32_t S2CMonsterTowerGuide = 62;
inline constexpr int32_t C2SPVPGuide = 63;
inline constexpr int32_t S2CPVPGuide = 64;

// Name subtracts this to get a table index, so it has to remain the lowest id.
inline constexpr int32_t First = C2SLogin;
// Has to move along when a pair is added behind 64. Otherwise the new ids count as out of range:
// Name returns an empty text and both predicates return false.
inline constexpr int32_t Last = S2CPVPGuide;

// The id's name ("S2CLogin"), or "" for a number outside First..Last; for
// logs and tools.
std::string_view Name(int32_t id);

// Says nothing about whether a message class exists: 9 is a request here although NewMessage
// returns null for it. 65 is odd but beyond Last, so it is not one.
constexpr bool IsRequest(int32_t id) { return id >= First && id <= Last && id % 2 == 1; }
// The range test matters for 0, which is even but no id.
constexpr bool IsReply(int32_t id) { return id >= First && id <= Last && id % 2 == 0; }

}  // namespace ProtoID
