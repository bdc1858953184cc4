// PVE results, the saved layout, matching and PVP results; a whole account's life; two accounts
// at once.
#include <thread>

#include "battle.pb.h"
#include "monster.pb.h"
#include "resource.pb.h"
#include "rules_fixture.h"
#include "upgrade.pb.h"

namespace gametest {
namespace {

// Checks nothing, so a test can also build results outside the valid ranges, such as star 0 or
// star 4.
wire::C2SPVESettlement Pve(int level, int star) {
  wire::C2SPVESettlement m;
  m.set_current_custom(level);
  m.set_star(star);
  return m;
}

// Takes pairs of tower id and x; the index counts up in list order and y stays 0. Ids may repeat:
// {{101, 0}, {101, 80}} gives two towers 101 with indexes 0 and 1.
wire::C2SKeepEmbattle Layout(std::initializer_list<std::pair<int, int>> towers) {
  wire::C2SKeepEmbattle m;
  int i = 0;
  for (const auto& [id, x] : towers) {
    auto* t = m.add_embattle_tower();
    t->set_tower_id(id);
    t->set_tower_index(i++);
    t->set_position_x(x);
    t->set_position_y(0);
  }
  return m;
}

TEST_F(RulesTest, PveResultsKeepTheBestStarsAndOpenTheNextLevel) {
  Peer p = Player("alice");
  const std::string before = Dump();
  // One step outside each bound: level 2 while level 1 is the open one, level 0, and stars just
  // below 1 and just above 3. The dump taken before the loop must still match after all four, so a
  // refused result writes nothing.
  for (const auto& bad : {Pve(2, 3), Pve(0, 3), Pve(1, 0), Pve(1, 4)})
    EXPECT_FALSE(Only<wire::S2CPVESettlement>(p.Send(35, bad), 36).success()) << bad.ShortDebugString();
  EXPECT_EQ(Dump(), before);
  auto r = Only<wire::S2CPVESettlement>(p.Send(35, Pve(1, 2)), 36);
  ASSERT_TRUE(r.success());
  EXPECT_EQ(r.max_custom(), 2);
  EXPECT_EQ(r.current_custom(), 1);
  EXPECT_EQ(r.star(), 2);
  EXPECT_EQ(r.add_gold(), 140);  // drop 1001
  EXPECT_EQ(r.gold(), 1140);
  // Posted again after a lost reply: paid once.
  EXPECT_EQ(Only<wire::S2CPVESettlement>(p.Send(35, Pve(1, 2)), 36).SerializeAsString(), r.SerializeAsString());
  // Equal reply bytes do not show what was stored, so the balance is read from the database too.
  EXPECT_EQ(Value("SELECT gold FROM accounts"), 1140);
  // A worse result keeps the stars; level 2 stays the open one.
  r = Only<wire::S2CPVESettlement>(p.Send(35, Pve(1, 1)), 36);
  EXPECT_EQ(r.star(), 2);
  EXPECT_EQ(r.max_custom(), 2);
  EXPECT_EQ(Value("SELECT star FROM customs WHERE custom = 1"), 2);
}

TEST_F(RulesTest, LayoutsAreCheckedForOwnedTowersAndTheMainBasesWeight) {
  Peer p = Player("alice");
  // Three towers of weight 2: the level-1 main base's 6.
  EXPECT_TRUE(Only<wire::S2CKeepEmbattle>(p.Send(39, Layout({{101, 0}, {101, 80}, {102, 160}})), 40).success());
  const std::string before = Dump();
  // Both the id and the spacing were accepted above, so it is the weight that refuses this: four
  // times 2 is 8, above 6.
  EXPECT_FALSE(Only<wire::S2CKeepEmbattle>(p.Send(39, Layout({{101, 0}, {101, 80}, {101, 160}, {101, 240}})), 40).success());
  EXPECT_FALSE(Only<wire::S2CKeepEmbattle>(p.Send(39, Layout({{999, 0}})), 40).success());
  EXPECT_EQ(Dump(), before);
  // The three rows are those of the accepted layout; a refused one must not clear them first.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM embattle"), 3);
  // Empty: the reset.
  EXPECT_TRUE(Only<wire::S2CKeepEmbattle>(p.Send(39, wire::C2SKeepEmbattle()), 40).success());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM embattle"), 0);
}

TEST_F(RulesTest, NoOpponentWithoutAnotherLayout) {
  Peer alice = Player("alice");
  alice.Send(39, Layout({{101, 0}}));
  Peer bob = Player("bob");  // no layout
  // Bob needs no layout of his own to attack; the opponent does.
  EXPECT_EQ(Only<wire::S2CMatching>(bob.Send(41, wire::C2SMatching()), 42).error_code(), 1);  // alice's
  nowMs += 11'000;
  // Bob is the only other account and has no layout, and alice is not offered her own.
  EXPECT_EQ(Only<wire::S2CMatching>(alice.Send(41, wire::C2SMatching()), 42).error_code(),
            wire::S2CMatching::MatchingFail);
  // A match costs 50 gold, as the step from 1000 to 950 in the next test shows, so 49 is one
  // short.
  Sql("UPDATE accounts SET gold = 49 WHERE name = 'bob'");
  // Bob has sent this request before; the clock moves on so that it is judged anew and not
  // answered as a repeat.
  nowMs += 11'000;
  const std::string poor = Dump();
  EXPECT_EQ(Only<wire::S2CMatching>(bob.Send(41, wire::C2SMatching()), 42).error_code(), wire::S2CMatching::GoldNotEnough);
  EXPECT_EQ(Dump(), poor);
}

TEST_F(RulesTest, AMatchAndItsResultMoveTheLootAndLogTheAttack) {
  Peer bob = Player("bob");
  ASSERT_TRUE(Only<wire::S2CKeepEmbattle>(bob.Send(39, Layout({{101, 0}, {102, 200}})), 40).success());
  Peer alice = Player("alice");
  // Account 2 is alice, because bob was made first; swapping the two Player calls would stock the
  // wrong account. The 5 units give the settlement below something to lose.
  Sql("UPDATE monsters SET count = 5 WHERE monster_id = 201 AND account_id = 2");
  const auto m = Only<wire::S2CMatching>(alice.Send(41, wire::C2SMatching()), 42);
  ASSERT_EQ(m.error_code(), wire::S2CMatching::OK);
  EXPECT_EQ(m.challenged_account(), "bob");
  EXPECT_EQ(m.main_base_level(), 1);
  // Bob's 1000 gold, 10 % protected by the level-1 mine: 20 % of 900.
  EXPECT_EQ(m.add_gold(), 180);
  ASSERT_EQ(m.embattle_tower_size(), 2);
  ASSERT_EQ(m.challenged_tower_size(), 2);
  EXPECT_EQ(m.challenged_tower(0).tower_id(), 101);
  EXPECT_EQ(m.challenged_tower(1).tower_id(), 102);
  EXPECT_EQ(Value("SELECT gold FROM accounts WHERE name = 'alice'"), 950);

  wire::C2SPVPSettlement result;
  result.set_is_victory(true);
  result.set_challenged_account("bob");
  // The match's time stamp is the token for its settlement; a value one off must be refused and
  // leave loot and stock as they were.
  result.set_time_stamp(m.time_stamp() + 1);
  auto* dead = result.add_dead_monster();
  dead->set_monster_id(201);
  dead->set_monster_count(2);
  const std::string before = Dump();
  EXPECT_FALSE(Only<wire::S2CPVPSettlement>(alice.Send(37, result), 38).success());  // wrong token
  EXPECT_EQ(Dump(), before);
  result.set_time_stamp(m.time_stamp());
  const Answer a = alice.Send(37, result);
  ASSERT_EQ(a.Ids(), (std::vector<int>{38, 44}));
  const auto r = a.records[0].As<wire::S2CPVPSettlement>();
  EXPECT_TRUE(r.success());
  EXPECT_TRUE(r.is_victory());
  EXPECT_EQ(r.add_gold(), 180);
  EXPECT_EQ(r.gold(), 950 + 180);
  EXPECT_EQ(r.trophy(), 10);
  EXPECT_EQ(r.ranking(), 1);
  EXPECT_EQ(Value("SELECT gold FROM accounts WHERE name = 'bob'"), 1000 - 180);
  bool stock = false;
  // stock stays false if the reply has no row for monster 201 at all; with one, 5 units less 2
  // dead must leave 3.
  for (const auto& x : r.monster())
    if (x.monster_id() == 201) stock = x.monster_count() == 3;
  EXPECT_TRUE(stock);
  EXPECT_EQ(r.monster_size(), static_cast<int>(game->GetTables().PvpMonsterKinds().size()));
  const auto log = a.records[1].As<wire::S2CChallengedInfo>();
  ASSERT_EQ(log.challenged_size(), 1);
  EXPECT_EQ(log.challenged(0).challenge_account(), "alice");
  EXPECT_EQ(log.challenged(0).challenged_account(), "bob");
  EXPECT_EQ(log.challenged(0).gold(), 180);
  // Bob sees it too; the match is over, a late repeat cannot settle it again.
  Peer bob2 = NewPeer();
  const Answer bobLogin = Login(bob2, "bob", "pw");
  bool logged = false;
  for (const auto& rec : bobLogin.records)
    if (rec.head.proto_id() == 44) logged = rec.As<wire::S2CChallengedInfo>().challenged_size() == 1;
  EXPECT_TRUE(logged);
  // Late enough that the same post does not just get its old reply again: the server has to judge
  // it afresh and find no open match.
  nowMs += 11'000;
  EXPECT_FALSE(Only<wire::S2CPVPSettlement>(alice.Send(37, result), 38).success());
  EXPECT_EQ(Value("SELECT gold FROM accounts WHERE name = 'alice'"), 1130);
}

// Adds seeded accounts to match against; the fixed random seed keeps the server's random choices
// the same from run to run.
class SeededRulesTest : public RulesTest {
 protected:
  devserver::GameOptions Options() override {
    auto o = RulesTest::Options();
    o.seedAccounts = true;
    o.rules.randomSeed = 7;
    return o;
  }
};

// Register, upgrade a building and speed it up, train two units and let the clock finish them,
// collect a yield, win level 1 with 3 stars, match a seeded account and win, buy an offer.
TEST_F(SeededRulesTest, AWholeAccountsLife) {
  Peer p = Player("carol");
  wire::C2SLevelupBuilding up;
  up.set_condition_type(2);
  ASSERT_EQ(Only<wire::S2CLevelupBuilding>(p.Send(23, up), 24).error_code(), 1);
  wire::C2SBuildingSpeedup fast;
  fast.set_condition_type(2);
  const auto sped = Only<wire::S2CBuildingSpeedup>(p.Send(45, fast), 46);
  ASSERT_EQ(sped.error_code(), 1);
  // Condition type 2 is the gold mine, which goes from level 1 to 2; the speed-up takes one of the
  // 100 diamonds.
  EXPECT_EQ(sped.gold_base_level(), 2);
  EXPECT_EQ(sped.diamond(), 99);

  wire::C2STrainMonster train;
  train.set_monster_id(201);
  train.set_monster_train_count(1);
  ASSERT_EQ(Only<wire::S2CTrainMonster>(p.Send(29, train), 30).error_code(), 1);
  ASSERT_EQ(Only<wire::S2CTrainMonster>(p.Send(29, train), 30).error_code(), 1);
  nowMs += 61'000;
  wire::C2SRefreshMonster refresh;
  refresh.set_monster_id(201);
  EXPECT_EQ(Only<wire::S2CRefreshMonster>(p.Send(27, refresh), 28).monster_count(), 2);

  // Together with the 61 seconds above, 3,661,000 ms have passed: times 100 over 3,600,000 is
  // 101.69, and integer division drops it to 101. The mine reached level 2 before the clock first
  // moved, so one rate covers the whole span.
  nowMs += 3'600'000;
  wire::C2SGetYield yield;
  yield.set_item_type(wire::Gold);
  // The level-2 mine's 100 an hour, since the account was made.
  EXPECT_EQ(Only<wire::S2CGetYield>(p.Send(31, yield), 32).add_count(), 3'661'000 * 100 / 3'600'000);

  const auto pve = Only<wire::S2CPVESettlement>(p.Send(35, Pve(1, 3)), 36);
  EXPECT_TRUE(pve.success());
  EXPECT_EQ(pve.star(), 3);
  EXPECT_EQ(pve.max_custom(), 2);

  const auto m = Only<wire::S2CMatching>(p.Send(41, wire::C2SMatching()), 42);
  ASSERT_EQ(m.error_code(), 1);
  EXPECT_EQ(m.challenged_account().rfind("seed-", 0), 0u);
  EXPECT_EQ(m.embattle_tower_size(), 3);
  EXPECT_GT(m.add_gold(), 0);
  for (const auto& t : m.embattle_tower()) {
    // Each tower placed in the opponent's layout needs an entry with its id in challenged_tower;
    // the order of the two lists does not matter here.
    bool listed = false;
    for (const auto& c : m.challenged_tower()) listed = listed || c.tower_id() == t.tower_id();
    EXPECT_TRUE(listed) << t.tower_id();
  }
  wire::C2SPVPSettlement win;
  win.set_is_victory(true);
  win.set_challenged_account(m.challenged_account());
  win.set_time_stamp(m.time_stamp());
  const Answer a = p.Send(37, win);
  ASSERT_EQ(a.Ids(), (std::vector<int>{38, 44}));
  const auto r = a.records[0].As<wire::S2CPVPSettlement>();
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.add_gold(), m.add_gold());
  EXPECT_EQ(r.trophy(), 10);

  wire::C2SBuyItem buy;
  buy.set_shop_id(3);
  const auto bought = Only<wire::S2CBuyItem>(p.Send(57, buy), 58);
  EXPECT_TRUE(bought.success());
  // The match and its settlement leave diamonds alone, so the count from the PVE reply still holds
  // when the offer's price of 10 is taken.
  EXPECT_EQ(bought.diamond(), pve.diamond() - 10);
  EXPECT_EQ(bought.gold(), r.gold());
}

TEST_F(SeededRulesTest, SeedAccountsAreMadeOnceAndCannotBeLoggedInWithoutTheirPassword) {
  EXPECT_EQ(Value("SELECT COUNT(*) FROM accounts WHERE name LIKE 'seed-%' AND guide_step = 16"), 3);
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT account_id) FROM embattle"), 3);
  // StopServer and not TearDown, which would delete the data folder: the second start must find
  // the accounts already there and add none.
  StopServer();
  Start();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM accounts"), 3);
  Peer p = NewPeer();
  EXPECT_EQ(Only<wire::S2CLogin>(Login(p, "seed-1", ""), 2).error_code(), wire::S2CLogin::InvalidAccountOrPassword);
}

// Each thread sends through its own Peer, with its own connection and session, so the two meet in
// the server. A lost or misplaced update would show in the totals at the end.
TEST_F(RulesTest, TwoAccountsAtOnceKeepTheirOwnTotals) {
  Peer a = Player("alice");
  Peer b = Player("bob");
  auto run = [&](Peer& p, int shop) {
    wire::C2SBuyItem buy;
    for (int i = 0; i < 8; ++i) {
      buy.set_shop_id(shop + (i % 2) * 2);  // alternate offers: never a repeat
      EXPECT_TRUE(Only<wire::S2CBuyItem>(p.Send(57, buy), 58).success());
    }
  };
  std::thread ta([&] { run(a, 1); });
  std::thread tb([&] { run(b, 1); });
  ta.join();
  tb.join();
  // 8 offers of 10 diamonds each: 1000 gold from offer 1 and 1000 food from offer 3, 4 times each.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM accounts WHERE diamond = 20 AND gold = 5000 AND food = 5000"), 2);
}

}  // namespace
}  // namespace gametest
