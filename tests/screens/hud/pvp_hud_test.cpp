// The HUD around a PVP raid: the attack view after the door opens, the loot preview, the PVP bar
// filled from the stock, the attack start and the countdown that ends it once.
#include "hud_fixture.h"

#include "battle/hubs/monster_system.h"
#include "screens/hud/pvp_monster_list_item.h"

namespace {

class PvpHud : public hudtest::Hud {
 protected:
  void SetUp() override {
    Hud::SetUp();
    if (HasFatalFailure()) return;
    BattlePanel::ShowSettlementPanel = [this](const PanelArgs& args) { results.push_back(args); };
  }
  void TearDown() override {
    BattlePanel::ShowSettlementPanel = nullptr;
    Hud::TearDown();
  }
  // An opponent with a layout, then an attacker with two of each trained kind in the game scene,
  // matched, the board built behind the closed door and the door opened.
  void Raid() {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    const std::string opponent = account;
    const std::string oid = std::to_string(AccountId(opponent));
    int one = 0;
    for (const auto& t : PlayerSystem::TowerDatas)
      if (t && t->Reference && t->Reference->box_type() == 1) one = t->TowerId;
    ASSERT_NE(one, 0);
    Sql("INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y) VALUES (" + oid + ", 0, " +
        std::to_string(one) + ", 0, 1, 200, 0)");
    ASSERT_NO_FATAL_FAILURE(Enter());
    Sql("UPDATE monsters SET count = 2 WHERE account_id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_NO_FATAL_FAILURE(MatchOpponent());
    ASSERT_EQ(BattleSystem::Battle, Define::Battle::PVP);
    // What happens behind the closed door, then the door opens on the attack.
    BattleSystem::OnClearTowers();
    BattleSystem::OnInitPVPTowers();
    BattleSystem::OnShowCanGetResources();
    PlayerSystem::OnOpenDoor(Define::Door::Plunder);
    Frames(20);
  }
  std::vector<PanelArgs> results;
};

TEST_F(PvpHud, AttackViewShowsTheLootTheStockAndOnlyTheAttackButton) {
  ASSERT_NO_FATAL_FAILURE(Raid());
  EXPECT_TRUE(Shown("ChallengeStartButton"));
  EXPECT_EQ(TextAt("ChallengeStartButton/Text"), "开始进攻");
  for (const char* b : {"WaveStartButton", "EmbattleButton", "ShopButton", "SetupButton", "CustomButton",
                        "PlunderStartButton", "TrainMonsterButton", "ChallengedInfoButton", "Mask/Buttons", "Level"})
    EXPECT_FALSE(Shown(b)) << b;
  EXPECT_EQ(TextAt("AddGold/Text"), Global::NumDispose(std::to_string(ChallengeData::AddGold)));
  EXPECT_EQ(TextAt("AddWood/Text"), Global::NumDispose(std::to_string(ChallengeData::AddWood)));
  EXPECT_FLOAT_EQ(Y("AddGold"), hud->addGoldPositionY - 150);
  EXPECT_EQ(TextAt("Countdown"), "05:00");
  // The opponent's towers in the list, refusing taps.
  ASSERT_EQ(hud->towerItemList.front()->towerData, PlayerSystem::ChallengedTowerDatas.front());
  const std::size_t towers = BattleSystem::Towers.size();
  ASSERT_NO_FATAL_FAILURE(TapHud("Towers/ScrollView/Viewport/Content/0"));
  Frames(2);
  EXPECT_EQ(BattleSystem::Towers.size(), towers);
  // One bar row per kind in stock, in list order.
  int stocked = 0;
  for (const auto& d : MonsterSystem::PVPMonsterDatas) stocked += d && d->MonsterCount > 0;
  ASSERT_GT(stocked, 0);
  int shownRows = 0;
  for (PVPMonsterListItem* row : hud->pvpMonsterList) shownRows += row->GetNode()->ActiveSelf();
  EXPECT_EQ(shownRows, stocked);
  EXPECT_EQ(hud->pvpMonsterList.front()->count, 2);
  EXPECT_FALSE(SavePng("hud_pvp").empty());
}

TEST_F(PvpHud, CountdownEndsTheAttackOnceAfterFiveMinutes) {
  ASSERT_NO_FATAL_FAILURE(Raid());
  int timeouts = 0;
  BattleSystem::EventPVPCountdownTimeout.Subscribe(this, [&timeouts] { ++timeouts; });
  ASSERT_NO_FATAL_FAILURE(TapHud("ChallengeStartButton"));
  Frames(20);  // the action 0.3 s after the tap
  ASSERT_TRUE(BattleSystem::IsStartGame);
  EXPECT_FALSE(Shown("ChallengeStartButton"));
  EXPECT_EQ(TextAt("Countdown"), "05:00");
  Frames(64 * 299);
  EXPECT_EQ(TextAt("Countdown"), "00:01");
  EXPECT_EQ(timeouts, 0);
  Frames(64 + 8);
  EXPECT_EQ(TextAt("Countdown"), "00:00");
  EXPECT_EQ(timeouts, 1);
  ASSERT_TRUE(RunUntil([this] { return !results.empty() && Idle(); }));
  Frames(64 * 2);
  EXPECT_EQ(timeouts, 1);
  ASSERT_EQ(results.size(), 1u) << "one defeat reported";
  EXPECT_FALSE(std::any_cast<bool>(results[0][0]));
  BattleSystem::EventPVPCountdownTimeout.UnsubscribeOwner(this);
}

}  // namespace
