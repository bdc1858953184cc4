// Tower and building upgrades: level-up, refresh, speed-up, with every refusal changing nothing.
#include "rules_fixture.h"
#include "upgrade.pb.h"

namespace gametest {
namespace {

// One row of a refusal table, shared by the tower and the building test. The label in what also
// steers the request: the send lambdas compare it to pick an unknown id, so renaming such a row
// changes what is sent. The code is the number of the reply's error_code.
struct LevelupCase {
  const char* what;
  const char* state;  // SQL on account 1
  int code;
};

// Sample rows: arrow tower 101 level 1 costs 150 gold, 80 wood, 60 s; its level-2 row needs main
// base 2.
TEST_F(RulesTest, TowerLevelupChecksInOrderAndRefusalsChangeNothing) {
  // The running row leaves main base at 1, which alone would give 4, so its 3 shows that the
  // running check comes first. The two short rows raise main base to 2 to get past that gate and
  // set a stock one below the price, 149 of 150 gold and 79 of 80 wood.
  const LevelupCase cases[] = {
      {"unknown tower", "", 2},
      {"running", "UPDATE towers SET markup = 1, finish_ms = 1 WHERE tower_id = 101", 3},
      {"top level", "UPDATE towers SET level = 5 WHERE tower_id = 101; UPDATE buildings SET level = 5", 13},
      {"main base too low", "", 4},
      {"gold short", "UPDATE buildings SET level = 2 WHERE type = 1; UPDATE accounts SET gold = 149", 10},
      {"wood short", "UPDATE buildings SET level = 2 WHERE type = 1; UPDATE accounts SET wood = 79", 12},
  };
  ExpectRefusals(cases, [this](Peer& p, const LevelupCase& c) {
    wire::C2SLevelupTower req;
    req.set_tower_id(std::string(c.what) == "unknown tower" ? 999 : 101);
    return static_cast<int>(Only<wire::S2CLevelupTower>(p.Send(19, req), 20).error_code());
  });
}

TEST_F(RulesTest, TowerUpgradeRunsRefreshesAndSpeedsUp) {
  Peer p = Player("alice");
  Sql("UPDATE buildings SET level = 2 WHERE type = 1");
  wire::C2SLevelupTower up;
  up.set_tower_id(101);
  const auto r = Only<wire::S2CLevelupTower>(p.Send(19, up), 20);
  ASSERT_EQ(r.error_code(), wire::S2CLevelupTower::OK);
  EXPECT_EQ(r.gold(), 1000 - 150);
  EXPECT_EQ(r.wood(), 1000 - 80);
  EXPECT_EQ(r.diamond(), 100);  // the row's diamond column is not charged
  EXPECT_EQ(r.tower_level(), 1);
  EXPECT_TRUE(r.tower_level_markup());
  // The stamp is the finish, now plus the row's 60 s; the level stays 1 until a refresh or a
  // speed-up completes the upgrade.
  EXPECT_EQ(r.tower_level_time_stamp(), nowMs + 60'000);

  // Early refresh: still running, level unchanged, asked again it still answers.
  wire::C2SRefreshTower refresh;
  refresh.set_tower_id(101);
  nowMs += 30'000;
  for (int i = 0; i < 2; ++i) {
    const auto e = Only<wire::S2CRefreshTower>(p.Send(17, refresh), 18);
    EXPECT_TRUE(e.success());
    EXPECT_EQ(e.tower_level(), 1);
    EXPECT_TRUE(e.tower_level_markup());
  }
  // A second level-up while it runs (past the replay window).
  EXPECT_EQ(Only<wire::S2CLevelupTower>(p.Send(19, up), 20).error_code(), wire::S2CLevelupTower::LevelupTaskAlready);
  // Speed-up with 30 s left: 30/180 + 1 = 1 diamond.
  wire::C2STowerSpeedup fast;
  fast.set_tower_id(101);
  const auto s = Only<wire::S2CTowerSpeedup>(p.Send(47, fast), 48);
  EXPECT_EQ(s.error_code(), wire::S2CTowerSpeedup::OK);
  EXPECT_EQ(s.diamond(), 99);
  EXPECT_EQ(s.tower_level(), 2);
  EXPECT_FALSE(s.tower_level_markup());
  // Nothing runs now: a repeat within the window is the first reply again, later it is refused.
  EXPECT_EQ(Only<wire::S2CTowerSpeedup>(p.Send(47, fast), 48).SerializeAsString(), s.SerializeAsString());
  // Equal replies alone would not reveal a second charge, so the stored balance is read too.
  EXPECT_EQ(Value("SELECT diamond FROM accounts"), 99);
  nowMs += 11'000;
  EXPECT_EQ(Only<wire::S2CTowerSpeedup>(p.Send(47, fast), 48).error_code(), wire::S2CTowerSpeedup::NotLevelupTask);

  // Level 2 -> 3 (needs main base 3) refused; at the top a speed-up is LevelFull.
  EXPECT_EQ(Only<wire::S2CLevelupTower>(p.Send(19, up), 20).error_code(), wire::S2CLevelupTower::MainBaseLevelNotEnough);
  // The level is set directly, past the main base gate. The clock has not moved since the same
  // speed-up was refused above, yet the answer has to change, so a refusal must not be replayed as
  // a success is.
  Sql("UPDATE towers SET level = 5 WHERE tower_id = 101");
  EXPECT_EQ(Only<wire::S2CTowerSpeedup>(p.Send(47, fast), 48).error_code(), wire::S2CTowerSpeedup::LevelFull);
}

TEST_F(RulesTest, RefreshCompletesOnceDueWithinTheTolerance) {
  Peer p = Player("alice");
  // Due 500 ms from now already counts as done. The building test below still expects an upgrade
  // to run 2 s before its finish, so the tolerance has to lie between the two.
  Sql("UPDATE towers SET markup = 1, finish_ms = " + std::to_string(nowMs + 500) + " WHERE tower_id = 101");
  wire::C2SRefreshTower refresh;
  refresh.set_tower_id(101);
  const auto r = Only<wire::S2CRefreshTower>(p.Send(17, refresh), 18);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.tower_level(), 2);
  EXPECT_FALSE(r.tower_level_markup());
  // Asked again: done, no second level.
  EXPECT_EQ(Only<wire::S2CRefreshTower>(p.Send(17, refresh), 18).tower_level(), 2);
  refresh.set_tower_id(999);
  EXPECT_FALSE(Only<wire::S2CRefreshTower>(p.Send(17, refresh), 18).success());
}

// The remaining time is rounded to whole seconds, divided by 180 without remainder, and one is
// added: 179.4 s gives 179 and 0 + 1 = 1 diamond, 179.5 s gives 180 and 1 + 1 = 2, 3600 s gives 20
// + 1 = 21.
TEST_F(RulesTest, SpeedupPriceIsTheClientsRoundedRemainingOver180PlusOne) {
  // (remaining ms, price): halves to even at 179.5 s and 180.5 s.
  const std::pair<std::int64_t, int> cases[] = {{1'000, 1},   {179'400, 1}, {179'500, 2}, {180'400, 2},
                                               {180'500, 2}, {359'400, 2}, {359'500, 3}, {3'600'000, 21}};
  Peer p = Player("alice");
  for (const auto& [remaining, price] : cases) {
    SCOPED_TRACE(remaining);
    // One player serves the whole table, so each round restores the balance, the level and the
    // running mark that the round before it changed.
    Sql("UPDATE accounts SET diamond = 100; UPDATE buildings SET level = 1, markup = 1, finish_ms = " +
        std::to_string(nowMs + remaining) + " WHERE type = 2");
    wire::C2SBuildingSpeedup req;
    req.set_condition_type(2);
    const auto r = Only<wire::S2CBuildingSpeedup>(p.Send(45, req), 46);
    EXPECT_EQ(r.error_code(), wire::S2CBuildingSpeedup::OK);
    EXPECT_EQ(r.diamond(), 100 - price);
    EXPECT_EQ(r.gold_base_level(), 2);
    EXPECT_FALSE(r.gold_base_level_markup());
    EXPECT_EQ(r.main_base_level(), 1);
    nowMs += 11'000;  // past the replay window: each is a new request
  }
}

// The top-level row leaves main base at 1, so its 13 shows that this check comes before the main
// base one with its 4. The short rows sit one below the price, 299 of 300 gold and 199 of 200
// wood.
TEST_F(RulesTest, BuildingLevelupChecksInOrderAndRefusalsChangeNothing) {
  // Gold mine 2001 (level 1): 300 gold, 200 wood, 60 s, main base 1; 2002 needs main base 2.
  const LevelupCase cases[] = {
      {"unknown building", "", 2},
      {"running", "UPDATE buildings SET markup = 1 WHERE type = 2", 3},
      {"top level", "UPDATE buildings SET level = 6 WHERE type = 2", 13},
      {"main base too low", "UPDATE buildings SET level = 2 WHERE type = 2", 4},
      {"gold short", "UPDATE accounts SET gold = 299", 10},
      {"wood short", "UPDATE accounts SET wood = 199", 12},
  };
  ExpectRefusals(cases, [this](Peer& p, const LevelupCase& c) {
    wire::C2SLevelupBuilding req;
    req.set_condition_type(std::string(c.what) == "unknown building" ? 7 : 2);
    return static_cast<int>(Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24).error_code());
  });
}

// The same request goes out three times with the clock standing still, and each answer has to
// follow the state of that moment, not repeat the refusal before it.
TEST_F(RulesTest, BuildingSpeedupRefusals) {
  Peer p = Player("alice");
  wire::C2SBuildingSpeedup req;
  req.set_condition_type(2);
  EXPECT_EQ(Only<wire::S2CBuildingSpeedup>(p.Send(45, req), 46).error_code(), wire::S2CBuildingSpeedup::NotLevelupTask);
  Sql("UPDATE buildings SET level = 6 WHERE type = 2");
  EXPECT_EQ(Only<wire::S2CBuildingSpeedup>(p.Send(45, req), 46).error_code(), wire::S2CBuildingSpeedup::LevelFull);
  // 3600 s left cost 3600/180 + 1 = 21 diamonds, so 20 is one short.
  Sql("UPDATE buildings SET level = 1, markup = 1, finish_ms = " + std::to_string(nowMs + 3'600'000) +
      " WHERE type = 2; UPDATE accounts SET diamond = 20");
  const std::string before = Dump();
  const auto r = Only<wire::S2CBuildingSpeedup>(p.Send(45, req), 46);
  EXPECT_EQ(r.error_code(), wire::S2CBuildingSpeedup::DiamondNotEnough);
  EXPECT_EQ(r.diamond(), 20);
  EXPECT_EQ(Dump(), before);
}

TEST_F(RulesTest, ALevelupRepeatedAfterALostReplyPaysOnce) {
  Peer p = Player("alice");
  wire::C2SLevelupBuilding req;
  req.set_condition_type(2);
  const auto first = Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24);
  ASSERT_EQ(first.error_code(), wire::S2CLevelupBuilding::OK);
  // 1 s later is within the replay window, so the first reply comes back byte for byte. Run anew,
  // the request would meet the upgrade it had itself started and be refused.
  nowMs += 1000;
  const auto again = Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24);
  EXPECT_EQ(again.SerializeAsString(), first.SerializeAsString());
  EXPECT_EQ(Value("SELECT gold FROM accounts"), 1000 - 300);
  // Later the same bytes are a new request, refused as already running.
  nowMs += 10'000;
  EXPECT_EQ(Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24).error_code(),
            wire::S2CLevelupBuilding::LevelupTaskAlready);
}

TEST_F(RulesTest, ABuildingUpgradeFinishesByRefreshAtTheFinish) {
  Peer p = Player("alice");
  wire::C2SLevelupBuilding req;
  req.set_condition_type(1);
  const auto r = Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24);
  ASSERT_EQ(r.error_code(), wire::S2CLevelupBuilding::OK);
  EXPECT_EQ(r.level(), 1);
  EXPECT_EQ(r.time_stamp(), nowMs + 60'000);
  wire::C2SRefreshBuilding refresh;
  refresh.set_condition_type(1);
  // 2 s early is beyond the refresh tolerance, so the upgrade still runs; the next step lands
  // exactly on the finish and completes it.
  nowMs += 58'000;
  EXPECT_TRUE(Only<wire::S2CRefreshBuilding>(p.Send(21, refresh), 22).markup());
  nowMs += 2'000;
  const auto done = Only<wire::S2CRefreshBuilding>(p.Send(21, refresh), 22);
  EXPECT_TRUE(done.success());
  EXPECT_EQ(done.level(), 2);
  EXPECT_FALSE(done.markup());
  refresh.set_condition_type(7);
  EXPECT_FALSE(Only<wire::S2CRefreshBuilding>(p.Send(21, refresh), 22).success());
}

class FastRulesTest : public RulesTest {
 protected:
  devserver::GameOptions Options() override {
    auto o = RulesTest::Options();
    // Speed 60 shortens the 60 s upgrade to 1 s, so the finish stamp is nowMs + 1'000 instead of
    // nowMs + 60'000. The other options stay those of the base fixture.
    o.rules.clockSpeed = 60;
    return o;
  }
};

TEST_F(FastRulesTest, TheFastClockDividesDurations) {
  Peer p = Player("alice");
  wire::C2SLevelupBuilding req;
  req.set_condition_type(1);
  EXPECT_EQ(Only<wire::S2CLevelupBuilding>(p.Send(23, req), 24).time_stamp(), nowMs + 1'000);
}

}  // namespace
}  // namespace gametest
