// Training: the queue per kind, the gates, the weight cap, refresh by the clock and speed-up.
#include "monster.pb.h"
#include "rules_fixture.h"

namespace gametest {
namespace {

// Sample rows: 201 weighs 1, trains in 30 s for 50 gold and 100 food, needs every building at 1,
// at most 10 queued; 202 needs main base 2 and monster tower 2. The level-1 monster tower holds 10.
wire::C2STrainMonster Train(int id, int n = 1) {
  wire::C2STrainMonster m;
  m.set_monster_id(id);
  m.set_monster_train_count(n);
  return m;
}

TEST_F(RulesTest, TrainingChecksInOrderAndRefusalsChangeNothing) {
  struct Case {
    const char* what;
    const char* state;
    int monster, n, code;
  } const cases[] = {
      {"unknown monster", "", 999, 1, 2},
      {"no count", "", 201, 0, 2},
      {"main base too low", "", 202, 1, 4},
      {"monster tower too low", "UPDATE buildings SET level = 2 WHERE type = 1", 202, 1, 8},
      {"queue full", "UPDATE monsters SET train_count = 10, markup = 1, train_start_ms = 1800000000000 WHERE monster_id = 201", 201, 1, 3},
      {"weight cap", "UPDATE monsters SET count = 9 WHERE monster_id = 201", 201, 2, 13},
      {"gold short", "UPDATE accounts SET gold = 99", 201, 2, 10},
      {"food short", "UPDATE accounts SET food = 199", 201, 2, 11},
  };
  ExpectRefusals(cases, [this](Peer& p, const auto& c) {
    return static_cast<int>(Only<wire::S2CTrainMonster>(p.Send(29, Train(c.monster, c.n)), 30).error_code());
  });
}

TEST_F(RulesTest, UnitsTrainOneAfterAnotherByTheClock) {
  Peer p = Player("alice");
  const auto first = Only<wire::S2CTrainMonster>(p.Send(29, Train(201)), 30);
  ASSERT_EQ(first.error_code(), wire::S2CTrainMonster::OK);
  EXPECT_EQ(first.gold(), 950);
  EXPECT_EQ(first.food(), 900);
  EXPECT_EQ(first.monster_train_count(), 1);
  EXPECT_TRUE(first.monster_train_markup());
  // Never the reply's own time: that reads as finished on the client.
  EXPECT_EQ(first.monster_train_time_stamp(), nowMs - 1);
  const std::int64_t start = first.monster_train_time_stamp();
  // The same order again is a second unit, paid again.
  const auto second = Only<wire::S2CTrainMonster>(p.Send(29, Train(201)), 30);
  EXPECT_EQ(second.monster_train_count(), 2);
  EXPECT_EQ(second.gold(), 900);
  EXPECT_EQ(second.monster_train_time_stamp(), start);

  wire::C2SRefreshMonster refresh;
  refresh.set_monster_id(201);
  auto r = Only<wire::S2CRefreshMonster>(p.Send(27, refresh), 28);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.monster_count(), 0);
  EXPECT_TRUE(r.monster_train_markup());
  // The first unit ends 30 s after its start; the next starts where it ended.
  nowMs = start + 30'000;
  r = Only<wire::S2CRefreshMonster>(p.Send(27, refresh), 28);
  EXPECT_EQ(r.monster_count(), 1);
  EXPECT_EQ(r.monster_train_count(), 1);
  EXPECT_TRUE(r.monster_train_markup());
  EXPECT_EQ(r.monster_train_time_stamp(), start + 30'000);
  // Long after: both done, nothing runs.
  nowMs += 120'000;
  r = Only<wire::S2CRefreshMonster>(p.Send(27, refresh), 28);
  EXPECT_EQ(r.monster_count(), 2);
  EXPECT_EQ(r.monster_train_count(), 0);
  EXPECT_FALSE(r.monster_train_markup());
  refresh.set_monster_id(999);
  EXPECT_FALSE(Only<wire::S2CRefreshMonster>(p.Send(27, refresh), 28).success());
}

TEST_F(RulesTest, MonsterSpeedupSumsThePricesOfTheKindsInTraining) {
  Peer p = Player("alice");
  EXPECT_EQ(Only<wire::S2CMonsterSpeedup>(p.Send(49, wire::C2SMonsterSpeedup()), 50).error_code(),
            wire::S2CMonsterSpeedup::NotTrainMonsterTask);
  // 201: 7 queued of 30 s from now - 10 s: 200 s left -> 2; 203 (45 s): 4 queued from now: 180 s -> 2.
  Sql("UPDATE buildings SET level = 2; UPDATE monsters SET train_count = 7, markup = 1, train_start_ms = " +
      std::to_string(nowMs - 10'000) + " WHERE monster_id = 201; UPDATE monsters SET train_count = 4, markup = 1,"
      " train_start_ms = " + std::to_string(nowMs) + " WHERE monster_id = 203; UPDATE accounts SET diamond = 3");
  const std::string before = Dump();
  EXPECT_EQ(Only<wire::S2CMonsterSpeedup>(p.Send(49, wire::C2SMonsterSpeedup()), 50).error_code(),
            wire::S2CMonsterSpeedup::DiamondNotEnough);
  EXPECT_EQ(Dump(), before);
  Sql("UPDATE accounts SET diamond = 10");
  const auto r = Only<wire::S2CMonsterSpeedup>(p.Send(49, wire::C2SMonsterSpeedup()), 50);
  ASSERT_EQ(r.error_code(), wire::S2CMonsterSpeedup::OK);
  EXPECT_EQ(r.diamond(), 6);
  ASSERT_EQ(r.monster_size(), 2);
  EXPECT_EQ(r.monster(0).monster_id(), 201);
  EXPECT_EQ(r.monster(0).monster_count(), 7);
  EXPECT_EQ(r.monster(1).monster_count(), 4);
  EXPECT_FALSE(r.monster(1).monster_train_markup());
}

}  // namespace
}  // namespace gametest
