/*
 * Creates empty protobuf messages from numeric message ids. One table holds the default instance
 * of each class at the index of its id, with null where an id has no class. NewRequest serves the
 * odd ids and NewReply the even ones; both look up the instance through Prototype and clone it. An
 * id they cannot serve gives a null pointer, which the caller has to check.
 */
#include "game/messages.h"

#include "account.pb.h"
#include "battle.pb.h"
#include "guide.pb.h"
#include "monster.pb.h"
#include "player.pb.h"
#include "resource.pb.h"
#include "upgrade.pb.h"

namespace devserver {

namespace {

using google::protobuf::Message;

// Indexed by id; the pointers name the generated classes directly so that every file's classes are
// linked in.
const Message* Prototype(int protoId) {
  // The position of a row is its id, so a gap needs its nullptr: dropping the one at 9 would shift
  // all later classes down by one. Being local, the table is filled on the first call, and the
  // language makes that safe across threads. Rows beyond kLargest do not compile, while missing
  // rows at the end would read as null.
  static const Message* const table[id::kLargest + 1] = {
      nullptr,
      &wire::C2SLogin::default_instance(),             // 1
      &wire::S2CLogin::default_instance(),             // 2
      &wire::C2SRegister::default_instance(),          // 3
      &wire::S2CRegister::default_instance(),          // 4
      &wire::C2SGetCode::default_instance(),           // 5
      &wire::S2CGetCode::default_instance(),           // 6
      &wire::C2SUpdatePassword::default_instance(),    // 7
      &wire::S2CUpdatePassword::default_instance(),    // 8
      nullptr,                                         // 9
      &wire::S2CSystem::default_instance(),            // 10
      nullptr,                                         // 11
      &wire::S2CPlayerInfo::default_instance(),        // 12
      nullptr,                                         // 13
      &wire::S2CTowerInfo::default_instance(),         // 14
      nullptr,                                         // 15
      &wire::S2CCustomInfo::default_instance(),        // 16
      &wire::C2SRefreshTower::default_instance(),      // 17
      &wire::S2CRefreshTower::default_instance(),      // 18
      &wire::C2SLevelupTower::default_instance(),      // 19
      &wire::S2CLevelupTower::default_instance(),      // 20
      &wire::C2SRefreshBuilding::default_instance(),   // 21
      &wire::S2CRefreshBuilding::default_instance(),   // 22
      &wire::C2SLevelupBuilding::default_instance(),   // 23
      &wire::S2CLevelupBuilding::default_instance(),   // 24
      nullptr,                                         // 25
      &wire::S2CMonsterInfo::default_instance(),       // 26
      &wire::C2SRefreshMonster::default_instance(),    // 27
      &wire::S2CRefreshMonster::default_instance(),    // 28
      &wire::C2STrainMonster::default_instance(),      // 29
      &wire::S2CTrainMonster::default_instance(),      // 30
      &wire::C2SGetYield::default_instance(),          // 31
      &wire::S2CGetYield::default_instance(),          // 32
      &wire::C2SGetItem::default_instance(),           // 33
      &wire::S2CGetItem::default_instance(),           // 34
      &wire::C2SPVESettlement::default_instance(),     // 35
      &wire::S2CPVESettlement::default_instance(),     // 36
      &wire::C2SPVPSettlement::default_instance(),     // 37
      &wire::S2CPVPSettlement::default_instance(),     // 38
      &wire::C2SKeepEmbattle::default_instance(),      // 39
      &wire::S2CKeepEmbattle::default_instance(),      // 40
      &wire::C2SMatching::default_instance(),          // 41
      &wire::S2CMatching::default_instance(),          // 42
      &wire::C2SChallengedInfo::default_instance(),    // 43
      &wire::S2CChallengedInfo::default_instance(),    // 44
      &wire::C2SBuildingSpeedup::default_instance(),   // 45
      &wire::S2CBuildingSpeedup::default_instance(),   // 46
      &wire::C2STowerSpeedup::default_instance(),      // 47
      &wire::S2CTowerSpeedup::default_instance(),      // 48
      &wire::C2SMonsterSpeedup::default_instance(),    // 49
      &wire::S2CMonsterSpeedup::default_instance(),    // 50
      nullptr,                                         // 51
      &wire::S2CChapterRewardInfo::default_instance(), // 52
      &wire::C2SGetChapterReward::default_instance(),  // 53
      &wire::S2CGetChapterReward::default_instance(),  // 54
      &wire::C2SGetDiamond::default_instance(),        // 55
      &wire::S2CGetDiamond::default_instance(),        // 56
      &wire::C2SBuyItem::default_instance(),           // 57
      &wire::S2CBuyItem::default_instance(),           // 58
      &wire::C2SGuideStep::default_instance(),         // 59
      &wire::S2CGuideStep::default_instance(),         // 60
      &wire::C2SMonsterTowerGuide::default_instance(), // 61
      &wire::S2CMonsterTowerGuide::default_instance(), // 62
      &wire::C2SPVPGuide::default_instance(),          // 63
      &wire::S2CPVPGuide::default_instance(),          // 64
  };
  // Ids come straight from request frames, so negative and oversized ones must be stopped before
  // they index the table.
  if (protoId < 1 || protoId > id::kLargest) return nullptr;
  return table[protoId];
}

}  // namespace

// The caller owns the new message and parses the request body into it.
std::unique_ptr<Message> NewRequest(int protoId) {
  // Turns away reply ids sent as requests: 2 has a class in the table but is refused here. A
  // negative odd id leaves remainder -1, passes this test and is stopped by the range check in
  // Prototype.
  if (protoId % 2 == 0) return nullptr;
  // Null also for odd ids without a class, which are 9, 11, 13, 15, 25 and 51.
  const Message* p = Prototype(protoId);
  // New makes a fresh, empty object of the same class; the default instance is shared by the whole
  // process and must stay unchanged.
  return p ? std::unique_ptr<Message>(p->New()) : nullptr;
}

// Counterpart for even ids, which also cover messages that answer no request, such as 10 and 12. A
// caller with request id 19 asks for 20.
std::unique_ptr<Message> NewReply(int protoId) {
  if (protoId % 2 != 0) return nullptr;
  // Id 0 is even and gets this far, but the range check turns it into null, as it does for ids
  // above kLargest.
  const Message* p = Prototype(protoId);
  return p ? std::unique_ptr<Message>(p->New()) : nullptr;
}

}  // namespace devserver
