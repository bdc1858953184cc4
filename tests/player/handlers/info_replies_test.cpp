// The pushed information fed as the server's bytes: every record it writes, what it replaces,
// and that a refused, damaged or unmatched push changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "support/reply_fixture.h"
#include "support/wire_writer.h"

namespace {

using playertest::Replies;
using wire::Msg;
using Names = std::vector<std::string>;

// Base time in milliseconds for the pushes here. Tests add offsets to it, so kT0 + 1000 has to
// read back as 00:00:01.000 of that day.
constexpr int64_t kT0 = 1'767'225'600'000;  // 2026-01-01 00:00:00

std::string Shown(const DateTime& t) { return t.ToString(); }

// One placed tower as a nested message. FullPlayerInfo puts it in field 32 and the attack log in
// field 8, so both are fed the same field order.
Msg Layout(int id, int index, int direction, int x, int y) {
  return Msg().Int(1, id).Int(2, index).Int(3, direction).Int(4, x).Int(5, y);
}

// Every field of the player information, each with its own value.
Msg FullPlayerInfo() {
  // From field 14 to 28 the fields come in threes: level, markup, time, for the main, gold, food
  // and wood bases and then the monster tower. The markups alternate between true and false and
  // the times differ, so a value written to the neighbouring building fails a check. The wood time
  // of 0 covers a time at its default.
  return Msg()
      .Bool(1, true)
      .Str(2, "ok")
      .Str(3, "alice")
      .Int(4, 1200)     // gold
      .Int(5, 130)      // diamond
      .Int(6, 1400)     // food
      .Int(7, 1500)     // wood
      .Int(8, 16)       // exp
      .Int(9, 17)       // honor
      .Int(10, 12)      // custom
      .Int(11, 190)     // trophy
      .Int(12, 20)      // ranking
      .Int(13, 3)       // vip
      .Int(14, 4).Bool(15, true).Int(16, kT0 + 1000)
      .Int(17, 5).Bool(18, false).Int(19, kT0 + 2000)
      .Int(20, 6).Bool(21, true).Int(22, kT0 + 3000)
      .Int(23, 7).Bool(24, false).Int(25, 0)
      .Int(26, 8).Bool(27, true).Int(28, kT0 + 86'400'000)
      .Int(29, 9)        // guide step
      .Bool(30, true)    // monster tower guide
      .Bool(31, true)    // pvp guide
      .Sub(32, Layout(1, 0, 1, 119, 0))
      .Sub(32, Layout(2, 1, 4, -40, 80));
}

// Fixture for the pushes. A test seeds the static lists, passes a reply id and a body to Feed,
// then reads the static state, the raised event names and the logged texts. The bodies name rows
// through tower and monster instead of fixed ids, so the tests follow whatever the compiled tables
// contain.
class InfoReplies : public Replies {
 protected:
  // A tower kind and level, and a PVP monster, that the compiled tables hold.
  void SetUp() override {
    Replies::SetUp();
    // front() and back() on an empty list are undefined, so an empty table has to stop here. A
    // fatal failure in SetUp also keeps the test body from running.
    ASSERT_FALSE(GlobalConfig::towerList.empty());
    ASSERT_FALSE(GlobalConfig::pvpMonsterList.empty());
    tower = GlobalConfig::towerList.front();
    monster = GlobalConfig::pvpMonsterList.back();
  }
  GlobalConfig::Ref<proto::TowerReference> tower;
  GlobalConfig::Ref<proto::PVPMonsterReference> monster;
};

TEST_F(InfoReplies, PlayerInformationWritesEveryServerField) {
  // The push has no fields for these values, so they are set beforehand and have to survive it.
  // CurrentCustom below is the exception.
  PlayerData::GuideType = Define::GuideType::PVPGuide;
  PlayerData::MonsterTowerGuideStep = 2;
  PlayerData::PVPGuideStep = 3;
  PlayerData::CurrentMainBaseLevel = 11;
  PlayerData::MainBaseHp = 900;
  // Starts at 3 and must end at 12: the push's one custom field is written to both Custom and
  // CurrentCustom.
  PlayerData::CurrentCustom = 3;
  Feed(12, FullPlayerInfo());
  EXPECT_EQ(Raised(), Names{"PlayerInfo"});

  EXPECT_EQ(PlayerData::Gold, 1200);
  EXPECT_EQ(PlayerData::Diamond, 130);
  EXPECT_EQ(PlayerData::Food, 1400);
  EXPECT_EQ(PlayerData::Wood, 1500);
  EXPECT_EQ(PlayerData::Exp, 16);
  EXPECT_EQ(PlayerData::Honor, 17);
  EXPECT_EQ(PlayerData::Custom, 12);
  EXPECT_EQ(PlayerData::CurrentCustom, 12);
  EXPECT_EQ(PlayerData::Trophy, 190);
  EXPECT_EQ(PlayerData::Ranking, 20);
  EXPECT_EQ(PlayerData::Vip, 3);
  EXPECT_EQ(PlayerData::MainBaseLevel, 4);
  EXPECT_TRUE(PlayerData::MainBaseLevelMarkup);
  EXPECT_EQ(Shown(PlayerData::MainBaseLevelTime), "2026-01-01 00:00:01.000");
  EXPECT_EQ(PlayerData::GoldBaseLevel, 5);
  EXPECT_FALSE(PlayerData::GoldBaseLevelMarkup);
  EXPECT_EQ(Shown(PlayerData::GoldBaseLevelTime), "2026-01-01 00:00:02.000");
  EXPECT_EQ(PlayerData::FoodBaseLevel, 6);
  EXPECT_TRUE(PlayerData::FoodBaseLevelMarkup);
  EXPECT_EQ(Shown(PlayerData::FoodBaseLevelTime), "2026-01-01 00:00:03.000");
  EXPECT_EQ(PlayerData::WoodBaseLevel, 7);
  EXPECT_FALSE(PlayerData::WoodBaseLevelMarkup);
  // 0 ms reads as the start of 1970, whereas a DateTime that was not set shows year 1, so this
  // tells a written 0 from an untouched field.
  EXPECT_EQ(Shown(PlayerData::WoodBaseLevelTime), "1970-01-01 00:00:00.000");
  EXPECT_EQ(PlayerData::MonsterTowerLevel, 8);
  EXPECT_TRUE(PlayerData::MonsterTowerMarkup);
  EXPECT_EQ(Shown(PlayerData::MonsterTowerLevelTime), "2026-01-02 00:00:00.000");
  EXPECT_EQ(PlayerData::GuideStep, 9);
  EXPECT_TRUE(PlayerData::MonsterTowerGuide);
  EXPECT_TRUE(PlayerData::PVPGuide);
  // Local values stay.
  EXPECT_EQ(PlayerData::GuideType, Define::GuideType::PVPGuide);
  EXPECT_EQ(PlayerData::MonsterTowerGuideStep, 2);
  EXPECT_EQ(PlayerData::PVPGuideStep, 3);
  EXPECT_EQ(PlayerData::CurrentMainBaseLevel, 11);
  EXPECT_EQ(PlayerData::MainBaseHp, 900);

  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  const auto& a = *PlayerSystem::EmbattleTowerDatas[0];
  const auto& b = *PlayerSystem::EmbattleTowerDatas[1];
  EXPECT_EQ(a.TowerId, 1);
  EXPECT_EQ(a.TowerIndex, 0);
  // Directions travel as numbers: 1 is Up here, 4 is Right below, and 2 is Down in the attack log
  // test.
  EXPECT_EQ(a.Direction, Define::Direction::Up);
  EXPECT_EQ(a.PositionX, 119.0f);
  EXPECT_EQ(a.PositionY, 0.0f);
  EXPECT_EQ(b.TowerId, 2);
  EXPECT_EQ(b.TowerIndex, 1);
  EXPECT_EQ(b.Direction, Define::Direction::Right);
  EXPECT_EQ(b.PositionX, -40.0f);
  EXPECT_EQ(b.PositionY, 80.0f);
}

TEST_F(InfoReplies, PlayerInformationTwiceLeavesOneCopyOfTheLayout) {
  Feed(12, FullPlayerInfo());
  Feed(12, FullPlayerInfo());
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  // The byte table's example: success and two entries, one with a negative position.
  Feed(12, wire::FromHex("08 01 82 02 0A 08 01 10 00 18 01 20 02 28 03"
                         " 82 02 13 08 02 10 01 18 04 20 FF FF FF FF FF FF FF FF FF 01 28 05"));
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  // A negative integer takes ten bytes on the wire, sign-extended to 64 bits; it must come back as
  // -1, not as a large positive number.
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[1]->PositionX, -1.0f);
  EXPECT_EQ(PlayerData::Gold, 0);  // a push carries the whole state: absent fields are 0
}

// Refused or damaged pushes: (reply, bytes) -> the texts logged; nothing changes, no event.
TEST_F(InfoReplies, RefusedOrDamagedPushesChangeNothing) {
  struct Case {
    int32_t id;
    std::vector<uint8_t> body;
    const char* log;
  };
  const Msg refused = Msg().Bool(1, false).Str(2, "no");
  // Each id comes twice: first a well-formed reply with success false, then a body cut off inside
  // a field. In 1A 05 08 the nested message announces five bytes and one follows, so parsing
  // fails. For 52 both cases log the same text.
  const Case cases[] = {
      {12, refused, "获取玩家信息失败"},
      {12, wire::FromHex("08 01 82 02 09 08"), "玩家信息解析失败!"},
      {14, refused, "获取塔信息失败"},
      {14, wire::FromHex("1A 05 08"), "塔信息解析失败!"},
      {16, refused, "获取关卡信息失败"},
      {16, wire::FromHex("1A"), "关卡信息解析失败!"},
      {26, refused, "获取怪物信息失败"},
      {26, wire::FromHex("1A 04 08 01"), "怪物信息解析失败"},
      {44, refused, "获取被挑战信息失败"},
      {44, wire::FromHex("1A 02 0A 05"), "获取被挑战信息解析失败!"},
      {52, refused, "获取章节奖励信息失败"},
      {52, wire::FromHex("1A 03 08"), "获取章节奖励信息失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // All cases share one test body, so each starts from reset state; otherwise a change made by
    // one case could be blamed on the next.
    playertest::ResetPlayerState();
    PlayerData::Gold = 5;
    // One record per list catches both kinds of damage: a cleared list would have size 0 and an
    // appended one size 2. Gold at 5 does the same for the plain fields, since absent ones would
    // be written as 0.
    auto keptTower = std::make_shared<TowerData>();
    PlayerSystem::TowerDatas = {keptTower};
    PlayerSystem::EmbattleTowerDatas = {std::make_shared<EmbattleTowerData>()};
    PlayerSystem::CustomDatas = {std::make_shared<CustomData>(CustomData{1, 1, 3})};
    PlayerSystem::ChapterDatas = {1};
    MonsterSystem::PVPMonsterDatas = {std::make_shared<PVPMonsterData>()};
    PlayerSystem::ChallengedDatas = {std::make_shared<ChallengedData>()};
    PlayerSystem::ChapterRewardDatas = {std::make_shared<ChapterRewardData>()};
    Feed(c.id, c.body);
    EXPECT_TRUE(Logged(c.log));
    EXPECT_TRUE(Raised().empty());
    // The refusal's own text, "no", must not turn up as a toast.
    EXPECT_EQ(Toast(), "");
    EXPECT_EQ(PlayerData::Gold, 5);
    // Compares pointers, so the list must still hold the very same record, not a rebuilt one.
    EXPECT_EQ(PlayerSystem::TowerDatas, PlayerSystem::List<TowerData>{keptTower});
    EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 1u);
    EXPECT_EQ(PlayerSystem::CustomDatas.size(), 1u);
    EXPECT_EQ(PlayerSystem::ChapterDatas.size(), 1u);
    EXPECT_EQ(MonsterSystem::PVPMonsterDatas.size(), 1u);
    EXPECT_EQ(PlayerSystem::ChallengedDatas.size(), 1u);
    EXPECT_EQ(PlayerSystem::ChapterRewardDatas.size(), 1u);
  }
}

TEST_F(InfoReplies, TowerInformationReplacesTheTowerKindsWithTheirRows) {
  auto old = std::make_shared<TowerData>();
  PlayerSystem::TowerDatas = {old};
  PlayerSystem::SelectTower = old;
  const int id = tower->tower_id();
  const int level = tower->tower_level();
  // The same kind twice gives two records, so entries are not merged by id. The second leaves out
  // markup and time and must read as false and the start of 1970. kT0 + 600'000 ms is ten minutes
  // past midnight.
  Feed(14, Msg().Bool(1, true)
               .Sub(3, Msg().Int(1, id).Int(2, level).Bool(3, true).Int(4, kT0 + 600'000))
               .Sub(3, Msg().Int(1, id).Int(2, level)));
  EXPECT_TRUE(Raised().empty());
  ASSERT_EQ(PlayerSystem::TowerDatas.size(), 2u);
  const auto& t = *PlayerSystem::TowerDatas[0];
  EXPECT_EQ(t.TowerId, id);
  EXPECT_EQ(t.TowerLevel, level);
  EXPECT_TRUE(t.TowerLevelMarkup);
  EXPECT_EQ(Shown(t.TowerLevelTime), "2026-01-01 00:10:00.000");
  EXPECT_EQ(t.Reference, tower);
  EXPECT_EQ(t.Direction, Define::Direction::None);
  EXPECT_FALSE(PlayerSystem::TowerDatas[1]->TowerLevelMarkup);
  EXPECT_EQ(Shown(PlayerSystem::TowerDatas[1]->TowerLevelTime), "1970-01-01 00:00:00.000");
  // A row that kept the old record keeps it whole.
  EXPECT_EQ(PlayerSystem::SelectTower, old);
  // A successful push without entries is a valid empty state and clears the list, unlike the
  // refused pushes above.
  Feed(14, Msg().Bool(1, true));
  EXPECT_TRUE(PlayerSystem::TowerDatas.empty());
}

TEST_F(InfoReplies, ATowerTheTableLacksRefusesTheTowerInformation) {
  const int id = tower->tower_id();
  // The first entry is valid and the second is not. Nothing of the push may be kept, so both rows
  // must be found before the list is replaced.
  Feed(14, Msg().Bool(1, true).Sub(3, Msg().Int(1, id).Int(2, tower->tower_level())).Sub(3, Msg().Int(1, id).Int(2, 100000)));
  EXPECT_TRUE(PlayerSystem::TowerDatas.empty());
  EXPECT_TRUE(Logged("tower " + std::to_string(id) + " level 100000 is not in the reference data"));
}

TEST_F(InfoReplies, MonsterInformationReplacesTheTrainedStock) {
  auto queued = std::make_shared<PVPMonsterData>();
  MonsterSystem::PVPMonsterDatas = {queued};
  // The same record sits in both lists. The push replaces PVPMonsterDatas, while PVPMonsters must
  // keep its pointer.
  MonsterSystem::PVPMonsters = {queued};
  const int id = monster->id();
  // 10'000 ms before midnight gives 23:59:50 of the day before, here also the year before.
  Feed(26, Msg().Bool(1, true).Sub(3, Msg().Int(1, id).Int(2, 4).Int(3, 2).Bool(4, true).Int(5, kT0 - 10'000)));
  EXPECT_TRUE(Raised().empty());
  ASSERT_EQ(MonsterSystem::PVPMonsterDatas.size(), 1u);
  const auto& m = *MonsterSystem::PVPMonsterDatas[0];
  EXPECT_EQ(m.MonsterId, id);
  EXPECT_EQ(m.MonsterCount, 4);
  EXPECT_EQ(m.MonsterTrainCount, 2);
  EXPECT_TRUE(m.MonsterTrainMarkup);
  EXPECT_EQ(Shown(m.MonsterTrainTime), "2025-12-31 23:59:50.000");
  EXPECT_EQ(m.Reference, monster);
  EXPECT_EQ(MonsterSystem::PVPMonsters, std::vector<std::shared_ptr<PVPMonsterData>>{queued});

  // The first entry names a known monster without a count. Had it been applied before the unknown
  // one was met, MonsterCount below would be 0 instead of 4.
  Feed(26, Msg().Bool(1, true).Sub(3, Msg().Int(1, id)).Sub(3, Msg().Int(1, 987654)));
  EXPECT_EQ(MonsterSystem::PVPMonsterDatas.size(), 1u);  // refused whole: the earlier stock stays
  EXPECT_EQ(MonsterSystem::PVPMonsterDatas[0]->MonsterCount, 4);
  EXPECT_TRUE(Logged("PVP monster 987654 is not in the reference data"));
}

TEST_F(InfoReplies, AttackLogEntriesCarryMonstersTowersLayoutTimeAndOutcome) {
  const Msg attack = Msg()
                         .Str(1, "bob")
                         .Str(2, "alice")
                         .Int(3, 30)
                         .Int(4, 40)
                         .Int(5, 50)
                         .Sub(6, Msg().Int(1, monster->id()).Int(2, 6))
                         .Sub(7, Msg().Int(1, tower->tower_id()).Int(2, tower->tower_level()))
                         .Sub(8, Layout(tower->tower_id(), 0, 2, 200, 40))
                         .Int(9, kT0)
                         .Bool(10, true);
  // The second attack carries an account and nothing else: its lists must come out empty and its
  // outcome false, with no trace of the first attack.
  Feed(44, Msg().Bool(1, true).Sub(3, attack).Sub(3, Msg().Str(1, "carol")));
  EXPECT_TRUE(Raised().empty());
  ASSERT_EQ(PlayerSystem::ChallengedDatas.size(), 2u);
  const auto& a = *PlayerSystem::ChallengedDatas[0];
  EXPECT_EQ(a.ChallengeAccount, "bob");
  EXPECT_EQ(a.ChallengedAccount, "alice");
  EXPECT_EQ(a.Gold, 30);
  EXPECT_EQ(a.Food, 40);
  EXPECT_EQ(a.Wood, 50);
  ASSERT_EQ(a.ChallengeMonsters.size(), 1u);
  EXPECT_EQ(a.ChallengeMonsters[0]->MonsterId, monster->id());
  EXPECT_EQ(a.ChallengeMonsters[0]->MonsterCount, 6);
  EXPECT_EQ(a.ChallengeMonsters[0]->Reference, monster);
  ASSERT_EQ(a.ChallengedTowers.size(), 1u);
  EXPECT_EQ(a.ChallengedTowers[0]->Reference, tower);
  ASSERT_EQ(a.ChallengedEmbattleTowers.size(), 1u);
  EXPECT_EQ(a.ChallengedEmbattleTowers[0]->Direction, Define::Direction::Down);
  EXPECT_EQ(a.ChallengedEmbattleTowers[0]->PositionX, 200.0f);
  EXPECT_EQ(Shown(a.DateTime), "2026-01-01 00:00:00.000");
  EXPECT_TRUE(a.Success);
  const auto& c = *PlayerSystem::ChallengedDatas[1];
  EXPECT_EQ(c.ChallengeAccount, "carol");
  EXPECT_TRUE(c.ChallengeMonsters.empty());
  EXPECT_FALSE(c.Success);

  // The byte table's attack: an account, no time, the capital Success.
  Feed(44, wire::FromHex("08 01 1A 05 0A 01 78 50 01"));
  ASSERT_EQ(PlayerSystem::ChallengedDatas.size(), 1u);
  EXPECT_EQ(PlayerSystem::ChallengedDatas[0]->ChallengeAccount, "x");
  EXPECT_TRUE(PlayerSystem::ChallengedDatas[0]->Success);
  EXPECT_EQ(Shown(PlayerSystem::ChallengedDatas[0]->DateTime), "1970-01-01 00:00:00.000");
}

TEST_F(InfoReplies, AnAttackNamingAMissingRowRefusesTheAttackLog) {
  PlayerSystem::ChallengedDatas = {std::make_shared<ChallengedData>()};
  // A missing row two levels down, in the tower list of a single attack, is enough to refuse the
  // whole push.
  Feed(44, Msg().Bool(1, true).Sub(3, Msg().Str(1, "bob").Sub(7, Msg().Int(1, tower->tower_id()).Int(2, 100000))));
  EXPECT_EQ(PlayerSystem::ChallengedDatas.size(), 1u);
  EXPECT_TRUE(Logged("attack log: tower"));
}

TEST_F(InfoReplies, ChapterRewardsReplaceTheRewardStates) {
  // Chapter 9 is absent from the push, so its state of 9 must be gone afterwards and the lookup
  // must fall back to 0.
  PlayerSystem::ChapterRewardDatas = {std::make_shared<ChapterRewardData>(ChapterRewardData{9, 9})};
  Feed(52, Msg().Bool(1, true).Sub(3, Msg().Int(1, 1).Int(2, 3)).Sub(3, Msg().Int(1, 2)));
  EXPECT_TRUE(Raised().empty());
  ASSERT_EQ(PlayerSystem::ChapterRewardDatas.size(), 2u);
  EXPECT_EQ(PlayerSystem::GetChapterReward(1), 3);
  // 0 is also the answer for a chapter without an entry, so the next line checks that chapter 2
  // really has one.
  EXPECT_EQ(PlayerSystem::GetChapterReward(2), 0);
  EXPECT_EQ(PlayerSystem::ChapterRewardDatas[1]->Chapter, 2);
  EXPECT_EQ(PlayerSystem::GetChapterReward(9), 0);
}

}  // namespace
