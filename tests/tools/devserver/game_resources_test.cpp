// Yields, drops, chapter rewards, video diamonds, the shop and the tutorial steps.
#include "guide.pb.h"
#include "player.pb.h"
#include "resource.pb.h"
#include "rules_fixture.h"

namespace gametest {
namespace {

// Plays the requests that bring in or spend gold and diamonds, plus the tutorial flags, and checks
// both the replies and the stored rows. Player() supplies an account that starts with 1000 gold
// and 100 diamonds, and Only() unpacks a reply expected to be a single record of the given id.
// Tests move time by adding to nowMs instead of sleeping. Several refusals are checked by
// comparing Dump() before and after, so a refused request must leave the database exactly as it
// was.
wire::C2SGetYield Yield(wire::ItemType t) {
  wire::C2SGetYield m;
  m.set_item_type(t);
  return m;
}

// The level-1 gold mine yields 60 an hour and holds 500.
TEST_F(RulesTest, YieldsAccruePerHourUpToTheCap) {
  Peer p = Player("alice");
  auto r = Only<wire::S2CGetYield>(p.Send(31, Yield(wire::Gold)), 32);
  EXPECT_TRUE(r.success());
  // Nothing has accrued yet, but collecting still succeeds and reports the current balance.
  EXPECT_EQ(r.add_count(), 0);
  EXPECT_EQ(r.count(), 1000);
  // Half an hour at 60 an hour makes 30.
  nowMs += 30 * 60'000;
  r = Only<wire::S2CGetYield>(p.Send(31, Yield(wire::Gold)), 32);
  EXPECT_EQ(r.item_type(), wire::Gold);
  EXPECT_EQ(r.add_count(), 30);
  EXPECT_EQ(r.count(), 1030);
  // Collected again at once: nothing more.
  EXPECT_EQ(Only<wire::S2CGetYield>(p.Send(31, Yield(wire::Gold)), 32).add_count(), 0);
  // 1000 hours would make 60,000, so the cap of 500 decides: 1030 + 500 = 1530.
  nowMs += 1000LL * 3600'000;
  r = Only<wire::S2CGetYield>(p.Send(31, Yield(wire::Gold)), 32);
  EXPECT_EQ(r.add_count(), 500);
  EXPECT_EQ(Value("SELECT gold FROM accounts"), 1530);
  EXPECT_FALSE(Only<wire::S2CGetYield>(p.Send(31, Yield(wire::Diamond)), 32).success());
}

// Slime 101 drops 5 gold; level 1's waves hold 3 + 4 of them.
TEST_F(RulesTest, DropsAreCappedByWhatTheOpenLevelsWavesHold) {
  Peer p = Player("alice");
  wire::C2SGetItem kill;
  kill.set_monster_id(101);
  const int cap = 7;
  // The same request is sent back to back and each one must pay, unlike a repeated purchase in the
  // shop, which gets its first answer again.
  for (int i = 0; i < cap; ++i) {
    const auto r = Only<wire::S2CGetItem>(p.Send(33, kill), 34);
    ASSERT_TRUE(r.success()) << i;
    EXPECT_EQ(r.item_type(), wire::Gold);
    EXPECT_EQ(r.add_count(), 5);
    EXPECT_EQ(r.count(), 1000 + 5 * (i + 1));
  }
  const std::string before = Dump();
  EXPECT_FALSE(Only<wire::S2CGetItem>(p.Send(33, kill), 34).success());
  EXPECT_EQ(Dump(), before);
  kill.set_monster_id(999);
  EXPECT_FALSE(Only<wire::S2CGetItem>(p.Send(33, kill), 34).success());
}

TEST_F(RulesTest, ChapterRewardsOpenAtTenStarsEachUpToThree) {
  Peer p = Player("alice");
  // `state` is SQL run before the claim, `code` the expected answer and `reward` the number of
  // rewards taken so far. Three levels with 3 stars and one with 1 make 10 stars, enough for the
  // first reward but not the second. Six more levels with 3 stars and level 4 raised to 3 make 30.
  // That opens two rewards, yet each claim takes only one; the last claim finds none left and gets
  // 3.
  wire::C2SGetChapterReward claim;
  claim.set_chapter(1);
  struct Step {
    const char* state;
    int code, reward;
  } const steps[] = {
      {"", 4, 0},
      {"INSERT INTO customs SELECT 1, c, 3 FROM (SELECT 1 c UNION SELECT 2 UNION SELECT 3) ; "
       "INSERT INTO customs VALUES (1, 4, 1)", 1, 1},
      {"", 4, 1},
      {"INSERT INTO customs SELECT 1, c, 3 FROM (SELECT 5 c UNION SELECT 6 UNION SELECT 7 UNION SELECT 8 "
       "UNION SELECT 9 UNION SELECT 10); UPDATE customs SET star = 3 WHERE custom = 4", 1, 2},
      {"", 1, 3},
      {"", 3, 3},
  };
  for (const auto& s : steps) {
    if (*s.state) Sql(s.state);
    // Taken after the SQL above, so that only changes made by the claim itself count.
    const std::string before = Dump();
    const auto before_gold = Value("SELECT gold FROM accounts");
    const auto r = Only<wire::S2CGetChapterReward>(p.Send(53, claim), 54);
    EXPECT_EQ(r.error_code(), s.code);
    EXPECT_EQ(r.reward(), s.reward);
    if (s.code != 1) {
      EXPECT_EQ(Dump(), before);
    } else {
      EXPECT_GT(r.add_gold(), 0);
      EXPECT_EQ(r.gold(), before_gold + r.add_gold());
    }
  }
  claim.set_chapter(99);
  EXPECT_EQ(Only<wire::S2CGetChapterReward>(p.Send(53, claim), 54).error_code(), wire::S2CGetChapterReward::DatabaseError);
}

TEST_F(RulesTest, VideoDiamondsAreRateLimited) {
  Peer p = Player("alice");
  auto r = Only<wire::S2CGetDiamond>(p.Send(55, wire::C2SGetDiamond()), 56);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.add_diamond(), 5);
  EXPECT_EQ(r.diamond(), 105);
  // Without this step the second request could be answered with the first reply again, which would
  // look like a success.
  nowMs += 11'000;  // past the replay window, within the interval
  const std::string before = Dump();
  r = Only<wire::S2CGetDiamond>(p.Send(55, wire::C2SGetDiamond()), 56);
  EXPECT_FALSE(r.success());
  EXPECT_EQ(Dump(), before);
  // Now 31 s after the paid video. The total of 110 shows that the refused request added nothing.
  nowMs += 20'000;
  EXPECT_EQ(Only<wire::S2CGetDiamond>(p.Send(55, wire::C2SGetDiamond()), 56).diamond(), 110);
}

TEST_F(RulesTest, ShopOffersPayAndGrantOnceAndRefuseWhatCannotBePaid) {
  Peer p = Player("alice");
  wire::C2SBuyItem buy;
  buy.set_shop_id(1);  // 10 diamonds for 1000 gold
  const auto r = Only<wire::S2CBuyItem>(p.Send(57, buy), 58);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.diamond(), 90);
  EXPECT_EQ(r.gold(), 2000);
  EXPECT_EQ(r.shop_id(), 1);
  EXPECT_EQ(r.add_item_count(), 1000);
  // Posted again after a lost reply: the same answer, paid once.
  EXPECT_EQ(Only<wire::S2CBuyItem>(p.Send(57, buy), 58).SerializeAsString(), r.SerializeAsString());
  EXPECT_EQ(Value("SELECT diamond FROM accounts"), 90);
  // One diamond short of the price, to test the boundary.
  Sql("UPDATE accounts SET diamond = 49");
  buy.set_shop_id(2);  // 50 diamonds
  const std::string before = Dump();
  EXPECT_FALSE(Only<wire::S2CBuyItem>(p.Send(57, buy), 58).success());
  buy.set_shop_id(999);
  EXPECT_FALSE(Only<wire::S2CBuyItem>(p.Send(57, buy), 58).success());
  EXPECT_EQ(Dump(), before);
}

TEST_F(RulesTest, TutorialStepsAreStoredAndEchoed) {
  Peer p = Player("alice");
  wire::C2SGuideStep step;
  step.set_guide_step(5);
  const auto s = Only<wire::S2CGuideStep>(p.Send(59, step), 60);
  EXPECT_TRUE(s.success());
  EXPECT_EQ(s.guide_step(), 5);
  step.set_guide_step(-1);
  EXPECT_FALSE(Only<wire::S2CGuideStep>(p.Send(59, step), 60).success());
  wire::C2SMonsterTowerGuide mt;
  mt.set_monster_tower_guide(true);
  EXPECT_TRUE(Only<wire::S2CMonsterTowerGuide>(p.Send(61, mt), 62).monster_tower_guide());
  wire::C2SPVPGuide pvp;
  pvp.set_pvp_guide(true);
  EXPECT_TRUE(Only<wire::S2CPVPGuide>(p.Send(63, pvp), 64).pvp_guide());
  // Packs three columns into one number: 5 * 100 + 1 * 10 + 1 = 511. It also shows that the
  // refused step -1 did not replace the 5.
  EXPECT_EQ(Value("SELECT guide_step * 100 + monster_tower_guide * 10 + pvp_guide FROM accounts"), 511);
  // The next login pushes them.
  Peer again = NewPeer();
  const auto login = Login(again, "alice", "pw");
  ASSERT_FALSE(login.records.empty());
  // The player info is the last record of a login reply. back() needs a non-empty list, hence the
  // ASSERT before it.
  const auto info = login.records.back().As<wire::S2CPlayerInfo>();
  EXPECT_EQ(info.guide_step(), 5);
  EXPECT_TRUE(info.pvp_guide());
}

}  // namespace
}  // namespace gametest
