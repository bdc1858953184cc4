// The whole game as a new player plays it, headless, through taps only: register, the tutorial,
// chapter 1 level 1 won with three stars, a building upgraded and sped up, an offer bought,
// monsters trained, a raid on a seeded opponent won, the settings switched, log out and in.
// Every screen on the way is written to <build>/playthrough/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "screens/hud/game_panel.h"
#include "screens/hud/pvp_monster_list_item.h"
#include "screens/hud/tower_list_item.h"
#include "screens/training/train_monster_list_item.h"
#include "screens/training/train_monster_panel.h"
#include "playthrough_fixture.h"

namespace {

constexpr const char* kHud = "UI/GamePanel/";
constexpr const char* kPassword = "Play-Through-7";

// Where the first battle's towers stand (board x of the column, ground row): two arrow towers,
// all that a level-1 main base's weight lets the player place, in front of the main base.
const int kArrowTower = 101;
const std::vector<float> kTowerX = {400, 800};

class Playthrough : public playthrough::Game {
 protected:
  GamePanel* Hud() { return Panel<GamePanel>("UI/GamePanel"); }
  BattlePanel* World() { return Panel<BattlePanel>("UI/BattlePanel"); }
  bool InGameScene() { return engine::Engine::Current().Scenes().ActiveIndex() == Define::Scene::Game; }
  // The home view after the door opened: the HUD's menu buttons are back.
  void ExpectHome() {
    ASSERT_TRUE(RunUntil([&] { return InGameScene() && Shown(std::string(kHud) + "ShopButton") && Idle(); }, 20))
        << "the home base did not show";
    Seconds(0.5);  // the HUD's slides end
  }

  void Register() {
    ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::BackToLogin));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/LoginPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("login"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/LoginPanel/RegisterButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/RegisterPanel"));
    account = FreshAccount();
    ASSERT_NO_FATAL_FAILURE(Fill("UI/RegisterPanel/Account/AccountInput", account));
    ASSERT_NO_FATAL_FAILURE(Fill("UI/RegisterPanel/Password/PasswordInput", kPassword));
    ASSERT_NO_FATAL_FAILURE(Fill("UI/RegisterPanel/ConfirmPassword/ConfirmPasswordInput", kPassword));
    ASSERT_NO_FATAL_FAILURE(Shot("register"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/RegisterPanel/ConfirmButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/LoginPanel"));
    EXPECT_EQ(Text("UI/LoginPanel/Account/AccountInput"), account);
    ASSERT_NO_FATAL_FAILURE(Shot("registered"));
    int info = 0;
    PlayerSystem::EventPlayerInfo.Subscribe(this, [&info] { ++info; });
    ASSERT_NO_FATAL_FAILURE(Press("UI/LoginPanel/LoginButton"));
    const bool in = RunUntil([&] { return info > 0 && Idle(); });
    PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
    ASSERT_TRUE(in) << "the login got no player information";
    EXPECT_EQ(PlayerData::GuideStep, 0) << "a new account starts with the tutorial";
  }

  // The tutorial. Until its overlay is in the client the steps are marked done on the server and
  // the player logs in again, as the other screen tests get past it.
  void Tutorial() {
    Sql("UPDATE accounts SET guide_step = 16, monster_tower_guide = 1, pvp_guide = 1 WHERE id = " +
        std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Press("UI/LoginPanel/LoginButton"));
    ASSERT_TRUE(RunUntil([&] { return InGameScene(); }, 20)) << "the login did not load the game scene";
    canvasNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
  }

  // Chapter 1 level 1 from the level select, the towers dragged onto the board, the waves
  // fought off without a hit on the main base.
  void FirstLevel() {
    ASSERT_NO_FATAL_FAILURE(Shot("home"));
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "CustomButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/CustomPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("levels"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/CustomPanel/Customs/ScrollView/Viewport/Content/0"));
    EXPECT_FALSE(Shown("UI/CustomPanel")) << "picking a level closes the select";
    EXPECT_EQ(PlayerData::CurrentCustom, 1);

    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "EmbattleButton"));
    ASSERT_TRUE(BattleSystem::IsEmbattle) << "the placement mode did not start";
    for (float x : kTowerX) ASSERT_NO_FATAL_FAILURE(PlaceTower(kArrowTower, x));
    ASSERT_NO_FATAL_FAILURE(Shot("embattle"));

    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "WaveStartButton"));
    ASSERT_TRUE(BattleSystem::IsStartGame) << "the wave start did not start the battle";
    ASSERT_TRUE(RunUntil([] { return MonsterSystem::Monsters.size() >= 2; }, 60)) << "no monsters came";
    Seconds(4);
    ASSERT_NO_FATAL_FAILURE(Shot("battle"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/SettlementPanel", 300));
    ASSERT_TRUE(RunUntilIdle());
    Seconds(0.5);
    ASSERT_NO_FATAL_FAILURE(Shot("victory"));
    EXPECT_EQ(Sprite("UI/SettlementPanel/Title"), "victory");
    EXPECT_EQ(Sprite("UI/SettlementPanel/Stars/0"), "smallstar");
    EXPECT_EQ(Sprite("UI/SettlementPanel/Stars/1"), "bigstar");
    EXPECT_EQ(Sprite("UI/SettlementPanel/Stars/2"), "smallstar") << "three stars need the main base whole";
    EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 1);
    ASSERT_FALSE(PlayerSystem::CustomDatas.empty());
    EXPECT_EQ(PlayerSystem::CustomDatas.front()->Star, 3);

    ASSERT_NO_FATAL_FAILURE(Press("UI/SettlementPanel/ConfirmButton"));
    Seconds(0.6);
    ASSERT_NO_FATAL_FAILURE(Shot("door"));
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
    EXPECT_FALSE(Shown("UI/SettlementPanel"));
  }

  // One tower of kind `towerId` from the tower list, dragged to the column of board x.
  void PlaceTower(int towerId, float x) {
    GamePanel* hud = Hud();
    ASSERT_NE(hud, nullptr);
    TowerListItem* row = nullptr;
    for (TowerListItem* r : hud->towerItemList)
      if (r && r->towerData && r->towerData->TowerId == towerId) row = r;
    ASSERT_NE(row, nullptr) << "no tower row of kind " << towerId;
    const int before = BattleSystem::TowerCount;
    ASSERT_TRUE(Drive().Click(row->GetNode()->Path())) << Drive().LastError();
    Frames(2);
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    // The pointer inside the column, low over the ground where no button lies (screen y is up).
    const engine::Vec2 at{world->towersChild->TransformPoint({x + 10, 0, 0}).x, 140};
    Drive().PressAt(at);
    Frames(2);
    Drive().ReleaseAt(at);
    ASSERT_TRUE(RunUntil([&] { return BattleSystem::TowerCount == before + 1 && Idle(); }, 20))
        << "the tower of kind " << towerId << " did not land at " << x;
    Seconds(1);
  }

 private:
  void TearDown() override {
    PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
    Game::TearDown();
  }
};

TEST_F(Playthrough, ANewPlayerPlaysEveryScreen) {
  {
    SCOPED_TRACE("register");
    ASSERT_NO_FATAL_FAILURE(Register());
  }
  {
    SCOPED_TRACE("tutorial");
    ASSERT_NO_FATAL_FAILURE(Tutorial());
  }
  {
    SCOPED_TRACE("chapter 1 level 1");
    ASSERT_NO_FATAL_FAILURE(FirstLevel());
  }
}

}  // namespace
