// The PVP entry screen and the attack log against the local game server: one account saves a
// layout, another finds it with the matching button, the door closes and the board takes the
// opponent's towers a second later, the raid is won, and both accounts' attack logs show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/world/world_fixture.h"
#include "screens/pvp/challenged_info_panel.h"
#include "screens/pvp/plunder_panel.h"

namespace {

using L = Define::UILayer;
constexpr const char* kEntry = "Canvas/UI/PlunderPanel";
constexpr const char* kRow = "Canvas/UI/ChallengedInfoPanel/Challengeds/ScrollView/Viewport/Content/0/";

class PvpE2E : public worldtest::WorldPanel {
 protected:
  void SetUp() override {
    WorldPanel::SetUp();
    PlayerSystem::EventCloseDoor.Subscribe(this, [this](Define::Door d) { doors.push_back(d); });
    PlayerSystem::EventMatching.Subscribe(this, [this] { ++matches; });
  }
  void TearDown() override {
    PlayerSystem::EventCloseDoor.UnsubscribeOwner(this);
    PlayerSystem::EventMatching.UnsubscribeOwner(this);
    WorldPanel::TearDown();
  }
  engine::Color ColourOf(const std::string& path) {
    engine::Node* n = Drive().Find(path);
    auto* t = n ? n->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->GetColor() : engine::Color::Clear();
  }
  std::vector<Define::Door> doors;
  int matches = 0;
};

TEST_F(PvpE2E, AMatchedRaidShowsInBothAttackLogs) {
  // The defender: an account with a saved layout of one tower.
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const std::string defender = account;
  const int tower = OwnedTower(1);
  ASSERT_NE(tower, 0);
  SeedLayout(defender, {{tower, 400, 0}});

  // The attacker, with five trained monsters.
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const std::string attacker = account;
  ASSERT_FALSE(PlayerSystem::TowerDatas.empty());
  const int monster = GlobalConfig::pvpMonsterList.front()->id();
  Sql("UPDATE monsters SET count = 5 WHERE monster_id = " + std::to_string(monster) +
      " AND account_id = " + std::to_string(AccountId(attacker)));
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerSystem::Account = attacker;  // as the login screen keeps it
  BattlePanel* world = ShowWorld();
  ASSERT_NE(world, nullptr);

  ASSERT_NE(UIManager::ShowPanel<PlunderPanel>(L::UI), nullptr);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kEntry) + "/Title"), "掠夺");
  EXPECT_EQ(Drive().TextOf(std::string(kEntry) + "/Trophy/Text"), "奖杯：" + std::to_string(PlayerData::Trophy));
  EXPECT_EQ(Drive().TextOf(std::string(kEntry) + "/Ranking/Text"),
            PlayerData::Ranking ? "排名：" + std::to_string(PlayerData::Ranking) : "");
  EXPECT_TRUE(SavePng("pvp_entry").size());

  MonsterSystem::PVPMonsters.push_back(std::make_shared<PVPMonsterData>());
  Tap(std::string(kEntry) + "/MatchingButton");
  Frames(30);
  ASSERT_TRUE(RunUntil([&] { return matches == 1 && Idle(); }));
  EXPECT_TRUE(MonsterSystem::PVPMonsters.empty());
  EXPECT_EQ(ChallengeData::ChallengedAccount, defender);
  ASSERT_EQ(doors, std::vector<Define::Door>{Define::Door::Plunder});
  EXPECT_EQ(BattleSystem::Battle, Define::Battle::PVP);
  // A second after the match the board holds the opponent's tower.
  Drive().StepSeconds(1.1);
  EXPECT_EQ(LiveTowers(), 1);

  // The raid: the opponent's main base falls, and the battle reports the victory.
  const int loot = ChallengeData::AddGold;
  BattleSystem::OnStartGame();
  PlayerSystem::OnRefreshMainBaseHp(ChallengeData::MainBaseHp);
  ASSERT_TRUE(RunUntil([&] { return Received(ProtoID::C2SPVPSettlement) == 1 && Idle(); }));
  ASSERT_EQ(results.size(), 1u);

  ASSERT_FALSE(PlayerSystem::ChallengedDatas.empty()) << "the server pushes the attacker's log";
  ASSERT_NE(UIManager::ShowPanel<ChallengedInfoPanel>(L::UI), nullptr);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Type"), "进攻");
  EXPECT_EQ(ColourOf(std::string(kRow) + "Type"), engine::Color(0, 1, 0, 1));
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "End"), "胜利");
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Account"), defender);
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Gold/Text"), "+" + Global::NumDispose(std::to_string(loot)));
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "ReviewButton/Text"), "查看");
  EXPECT_TRUE(SavePng("pvp_attack_log").size());

  // The defender logs in and finds the attack it suffered.
  UIManager::ClosePanel<ChallengedInfoPanel>(L::UI);
  account = defender;
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerSystem::Account = defender;
  ASSERT_NE(UIManager::ShowPanel<ChallengedInfoPanel>(L::UI), nullptr);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Type"), "防守");
  EXPECT_EQ(ColourOf(std::string(kRow) + "Type"), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "End"), "失败");
  EXPECT_EQ(ColourOf(std::string(kRow) + "End"), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Account"), attacker);
  EXPECT_EQ(Drive().TextOf(std::string(kRow) + "Gold/Text"), "-" + Global::NumDispose(std::to_string(loot)));
  const std::string age = Drive().TextOf(std::string(kRow) + "Time");
  EXPECT_EQ(age.substr(age.size() - 4), " 前") << age;
  EXPECT_TRUE(SavePng("pvp_attack_log_defender").size());
}

TEST_F(PvpE2E, NoOpponentIsRefusedWithItsTip) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NE(UIManager::ShowPanel<PlunderPanel>(L::UI), nullptr);
  Frames(2);
  MonsterSystem::PVPMonsters.push_back(std::make_shared<PVPMonsterData>());
  Tap(std::string(kEntry) + "/MatchingButton");
  Frames(30);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SMatching), 1);
  EXPECT_EQ(matches, 0);
  EXPECT_TRUE(doors.empty());
  EXPECT_TRUE(MonsterSystem::PVPMonsters.empty()) << "emptied even when refused";
  EXPECT_EQ(Drive().TextOf("Canvas/Top/TipPanel/Frame/Text"), "没有找到对手，请稍后再试");
}

}  // namespace
