/*
 * Checks ProtoID's constants, names, request and reply tests and message factory against one table
 * written out by hand. Each test walks kIds, which pairs a constant's compiled value with the
 * expected number and the constant's spelled name. Two tests also try numbers outside 1 to 64,
 * which must give an empty name and no message. A new id needs a row in the table and a change to
 * the counts of 64.
 */
#include "protocol/proto_id.h"

#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One expected id: constant is the value the code has, id the number it should be. They stay
// separate so that a mismatch can be reported.
struct IdRow {
  int32_t constant;
  int32_t id;
  const char* name;
};

// The id table as the server knows it; the constant and its spelled name are
// taken from one macro so a renamed or renumbered constant shows up here.
#define ROW(n, name) {ProtoID::name, n, #name}
const IdRow kIds[] = {
    ROW(1, C2SLogin),           ROW(2, S2CLogin),
    ROW(3, C2SRegister),        ROW(4, S2CRegister),
    ROW(5, C2SGetCode),         ROW(6, S2CGetCode),
    ROW(7, C2SChangePassword),  ROW(8, S2CChangePassword),
    ROW(9, C2SSystem),          ROW(10, S2CSystem),
    ROW(11, C2SPlayerInfo),     ROW(12, S2CPlayerInfo),
    ROW(13, C2STowerInfo),      ROW(14, S2CTowerInfo),
    ROW(15, C2SCustomInfo),     ROW(16, S2CCustomInfo),
    ROW(17, C2SRefreshTower),   ROW(18, S2CRefreshTower),
    ROW(19, C2SLevelupTower),   ROW(20, S2CLevelupTower),
    ROW(21, C2SRefreshBuilding), ROW(22, S2CRefreshBuilding),
    ROW(23, C2SLevelupBuilding), ROW(24, S2CLevelupBuilding),
    ROW(25, C2SMonsterInfo),    ROW(26, S2CMonsterInfo),
    ROW(27, C2SRefreshMonster), ROW(28, S2CRefreshMonster),
    ROW(29, C2STrainMonster),   ROW(30, S2CTrainMonster),
    ROW(31, C2SGetYield),       ROW(32, S2CGetYield),
    ROW(33, C2SGetItem),        ROW(34, S2CGetItem),
    ROW(35, C2SPVESettlement),  ROW(36, S2CPVESettlement),
    ROW(37, C2SPVPSettlement),  ROW(38, S2CPVPSettlement),
    ROW(39, C2SKeepEmbattle),   ROW(40, S2CKeepEmbattle),
    ROW(41, C2SMatching),       ROW(42, S2CMatching),
    ROW(43, C2SChallengedInfo), ROW(44, S2CChallengedInfo),
    ROW(45, C2SBuildingSpeedup), ROW(46, S2CBuildingSpeedup),
    ROW(47, C2STowerSpeedup),   ROW(48, S2CTowerSpeedup),
    ROW(49, C2SMonsterSpeedup), ROW(50, S2CMonsterSpeedup),
    ROW(51, C2SChapterRewardInfo), ROW(52, S2CChapterRewardInfo),
    ROW(53, C2SGetChapterReward), ROW(54, S2CGetChapterReward),
    ROW(55, C2SGetDiamond),     ROW(56, S2CGetDiamond),
    ROW(57, C2SBuyItem),        ROW(58, S2CBuyItem),
    ROW(59, C2SGuideStep),      ROW(60, S2CGuideStep),
    ROW(61, C2SMonsterTowerGuide), ROW(62, S2CMonsterTowerGuide),
    ROW(63, C2SPVPGuide),       ROW(64, S2CPVPGuide),
};
#undef ROW

TEST(ProtoId, SixtyFourIdsWithTheirNames) {
  ASSERT_EQ(std::size(kIds), 64u);
  for (const IdRow& row : kIds) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.constant, row.id);
    EXPECT_EQ(ProtoID::Name(row.id), row.name);
  }
}

TEST(ProtoId, OddIsRequestNextEvenIsItsReply) {
  for (const IdRow& row : kIds) {
    std::string name = row.name;
    SCOPED_TRACE(name);
    if (row.id % 2 == 1) {
      EXPECT_TRUE(ProtoID::IsRequest(row.id));
      EXPECT_FALSE(ProtoID::IsReply(row.id));
      EXPECT_EQ(name.substr(0, 3), "C2S");
      // The reply carries the same name behind S2C.
      EXPECT_EQ(std::string(ProtoID::Name(row.id + 1)), "S2C" + name.substr(3));
    } else {
      EXPECT_TRUE(ProtoID::IsReply(row.id));
      EXPECT_EQ(name.substr(0, 3), "S2C");
    }
  }
}

TEST(ProtoId, NumbersOutsideTheTableHaveNoName) {
  // 0 and 65 lie just outside the range. 65 is odd and 1000 is even, so going by parity alone
  // would give wrong answers here.
  for (int32_t id : {0, -1, 65, 1000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ProtoID::Name(id), "") << id;
    EXPECT_FALSE(ProtoID::IsRequest(id)) << id;
    EXPECT_FALSE(ProtoID::IsReply(id)) << id;
  }
  std::set<std::string_view> names;
  // Two ids sharing a name, or a First or Last that cuts the range short, would leave fewer than
  // 64 entries. The set holds views, so the names must outlive the loop.
  for (int32_t id = ProtoID::First; id <= ProtoID::Last; ++id) names.insert(ProtoID::Name(id));
  EXPECT_EQ(names.size(), 64u);
}

TEST(ProtoId, EachIdMakesItsClass) {
  // These ids have a constant and a name but no message class. All six are requests; the reply
  // that follows each of them does have a class.
  const std::set<int32_t> kNoClass = {9, 11, 13, 15, 25, 51};
  for (const IdRow& row : kIds) {
    SCOPED_TRACE(row.name);
    auto msg = ProtoID::NewMessage(row.id);
    if (kNoClass.count(row.id)) {
      EXPECT_EQ(msg, nullptr);
      continue;
    }
    ASSERT_NE(msg, nullptr);
    std::string want = "proto." + std::string(row.name);
    // Ids 7 and 8 are the exception to the naming rule: the id says ChangePassword, the class
    // UpdatePassword.
    if (row.id == ProtoID::C2SChangePassword) want = "proto.C2SUpdatePassword";
    if (row.id == ProtoID::S2CChangePassword) want = "proto.S2CUpdatePassword";
    EXPECT_EQ(msg->TypeName(), want);
  }
  EXPECT_EQ(ProtoID::NewMessage(0), nullptr);
  EXPECT_EQ(ProtoID::NewMessage(65), nullptr);
}

}  // namespace
