// The battle and monster hubs: the kill tally kept sorted, the stock lookups, raisers that
// store before they raise, and grids that never read outside themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "support/player_state.h"

namespace {

// The hubs keep their lists, flags and events in statics that outlive a test, so the state is
// reset at both ends: a kill tally or stock left by another test would change the exact lists and
// sums compared here. Subscriptions are removed by the tests that make them.
class Hubs : public ::testing::Test {
 protected:
  void SetUp() override { playertest::ResetPlayerState(); }
  void TearDown() override { playertest::ResetPlayerState(); }

  // Builds a loose record. It counts as stock only once a test puts it into
  // MonsterSystem::PVPMonsterDatas.
  static std::shared_ptr<PVPMonsterData> Stock(int id, int count) {
    auto m = std::make_shared<PVPMonsterData>();
    m->MonsterId = id;
    m->MonsterCount = count;
    return m;
  }
  // Copies the tally as (id, count) pairs in stored order, so one comparison checks the counts and
  // the sorting together.
  static std::vector<std::pair<int, int>> Tally() {
    std::vector<std::pair<int, int>> out;
    for (const auto& d : MonsterSystem::DeadMonsterDatas) out.emplace_back(d->MonsterId, d->MonsterCount);
    return out;
  }
};

// The first three kills arrive out of order with 7 repeated, giving 3 once and 7 twice. The next
// three cover the remaining cases: 5 goes in between, 1 goes in front, and 3 raises an existing
// count without adding a second record.
TEST_F(Hubs, KillTallyCountsPerIdAndStaysAscending) {
  for (int id : {7, 3, 7}) MonsterSystem::AddDeadMonster(id, nullptr);
  EXPECT_EQ(Tally(), (std::vector<std::pair<int, int>>{{3, 1}, {7, 2}}));
  MonsterSystem::AddDeadMonster(5, nullptr);
  MonsterSystem::AddDeadMonster(1, nullptr);
  MonsterSystem::AddDeadMonster(3, nullptr);
  EXPECT_EQ(Tally(), (std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {5, 1}, {7, 2}}));
}

// Only the id decides the order. Records a and c share id 4 and compare equal although their
// counts are 1 and 9, and a null record ranks below a real one instead of being dereferenced.
TEST_F(Hubs, DeadMonsterComparerPutsMissingRecordsFirst) {
  auto a = std::make_shared<DeadMonsterData>(DeadMonsterData{4, 1, nullptr});
  auto b = std::make_shared<DeadMonsterData>(DeadMonsterData{2, 1, nullptr});
  auto c = std::make_shared<DeadMonsterData>(DeadMonsterData{4, 9, nullptr});
  EXPECT_LT(DeadMonsterComparer::Compare(nullptr, a), 0);
  EXPECT_GT(DeadMonsterComparer::Compare(a, nullptr), 0);
  EXPECT_EQ(DeadMonsterComparer::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(DeadMonsterComparer::Compare(a, c), 0);
  std::vector<std::shared_ptr<DeadMonsterData>> list{a, nullptr, b};
  std::stable_sort(list.begin(), list.end(), DeadMonsterComparer{});
  EXPECT_EQ(list, (std::vector<std::shared_ptr<DeadMonsterData>>{nullptr, b, a}));
}

TEST_F(Hubs, StockLookupsReadTheWholeStock) {
  auto first = Stock(4, 6);
  // Id 4 is in the stock twice on purpose: the lookup must return the first record, while the
  // count adds up all three, 6 + 1 + 3 = 10.
  MonsterSystem::PVPMonsterDatas = {first, Stock(4, 1), Stock(9, 3)};
  EXPECT_EQ(MonsterSystem::GetPVPMonsterData(4), first);
  EXPECT_FALSE(MonsterSystem::GetPVPMonsterData(5));
  // Sent monsters stay in the stock count.
  MonsterSystem::PVPMonsters = {first, first, first};
  EXPECT_EQ(MonsterSystem::GetPVPMonsterCount(), 10);
  MonsterSystem::PVPMonsterDatas.clear();
  EXPECT_EQ(MonsterSystem::GetPVPMonsterCount(), 0);
}

// The first call runs before this test subscribes, the second with a listener that compares the
// stored flag with its argument. The flag is false before the second call, so storedFirst becomes
// true only if the hub stores before it raises.
TEST_F(Hubs, OnEmbattleStoresTheFlagWithOrWithoutSubscribers) {
  BattleSystem::IsEmbattle = true;
  BattleSystem::OnEmbattle(false);
  EXPECT_FALSE(BattleSystem::IsEmbattle);
  bool seenFlag = false;
  bool storedFirst = false;
  int owner = 0;
  BattleSystem::EventEmbattle.Subscribe(&owner, [&](bool on) {
    seenFlag = on;
    storedFirst = BattleSystem::IsEmbattle == on;
  });
  BattleSystem::OnEmbattle(true);
  EXPECT_TRUE(seenFlag);
  EXPECT_TRUE(storedFirst);
  // The event is static and the handler refers to locals of this test, so it must be gone before
  // they are.
  BattleSystem::EventEmbattle.UnsubscribeOwner(&owner);
}

TEST_F(Hubs, RaisersPassTheirArgumentsAndDoNothingUnheard) {
  int owner = 0;
  std::vector<int> seen;
  BattleSystem::EventTowerThroughAttacked.Subscribe(&owner, [&](Tower* t, int progress, int ms) {
    // A null tower is recorded as 0, which makes the expected list 0, 12, 3000 from the tower
    // event, followed by 12 from the road event.
    seen.insert(seen.end(), {t == nullptr ? 0 : 1, progress, ms});
  });
  MonsterSystem::EventRefreshThroughRoad.Subscribe(&owner, [&](int progress) { seen.push_back(progress); });
  BattleSystem::OnTowerThroughAttacked(nullptr, 12, 3000);
  MonsterSystem::OnRefreshThroughRoad(12);
  EXPECT_EQ(seen, (std::vector<int>{0, 12, 3000, 12}));
  BattleSystem::EventTowerThroughAttacked.UnsubscribeOwner(&owner);
  MonsterSystem::EventRefreshThroughRoad.UnsubscribeOwner(&owner);
  // With the handlers removed there is nothing to compare: these calls pass by returning normally,
  // the last one with a null tower.
  BattleSystem::OnRecreateRoad();
  MonsterSystem::OnRefreshRoad();
  MonsterSystem::OnMusherAttacked(nullptr, Define::MusherAttackState::Attack);
}

TEST_F(Hubs, GridsHaveTheBoardsSizesAndReadNothingOutside) {
  EXPECT_EQ(BattleSystem::TowerGridList.Columns(), 33);
  EXPECT_EQ(BattleSystem::TowerGridList.Rows(), 21);
  // The road grid is four times as fine as the tower grid in both directions: 33 * 4 = 132 columns
  // and 21 * 4 = 84 rows.
  EXPECT_EQ(MonsterSystem::RoadGridList.Columns(), 132);
  EXPECT_EQ(MonsterSystem::RoadGridList.Rows(), 84);
  EXPECT_EQ(MonsterSystem::TowerRoadGridList.Columns(), 33);

  Grid<int> g(3, 2);
  EXPECT_TRUE(g.Set(2, 1, 7));
  EXPECT_EQ(g.Get(2, 1), 7);
  EXPECT_EQ(*g.At(2, 1), 7);
  EXPECT_EQ(g.Get(1, 2), 0);  // row 2 of 2: outside, not the next column's cell
  // One cell just past each of the four edges of the 3 by 2 grid. At answers null and Set refuses
  // with false, so callers can probe neighbours without checking the range first.
  for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
    EXPECT_EQ(g.At(c, r), nullptr) << c << "," << r;
    EXPECT_FALSE(g.Set(c, r, 1));
  }
  g.Clear();
  EXPECT_EQ(g.Get(2, 1), 0);
}

}  // namespace
