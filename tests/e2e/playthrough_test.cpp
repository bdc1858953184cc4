// The whole game as a new player plays it, headless, through taps only: register, the tutorial,
// chapter 1 level 1 won with three stars, a building upgraded and sped up, an offer bought,
// monsters trained, a raid on a seeded opponent won, the settings switched, log out and in.
// Every screen on the way is written to <build>/playthrough/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "screens/hud/game_panel.h"
#include "screens/hud/pvp_monster_list_item.h"
#include "screens/hud/tower_list_item.h"
#include "framework/services/sound_manager.h"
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
// The raid: twenty swordsmen, what a level-2 monster tower holds, take a seeded opponent's base.
const int kSwordsman = 201;
const int kRaiders = 20;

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

    // The door halfway shut: the confirm's action runs 0.3 s after the tap, the leaves take 1 s.
    ASSERT_TRUE(Drive().Click("Canvas/UI/SettlementPanel/ConfirmButton")) << Drive().LastError();
    Seconds(0.3 + 0.6);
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

  // The gold mine's yield collected from the coins beside it.
  void CollectGold() {
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    engine::Node* coins = world->GetNode()->FindInDescendants("GoldBaseButton");
    coins = coins ? coins->FindInDescendants("IconButton") : nullptr;
    ASSERT_NE(coins, nullptr);
    const int gold = PlayerData::Gold;
    ASSERT_TRUE(Drive().Click(coins->Path())) << Drive().LastError();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Received(ProtoID::C2SGetYield), 1);
    Seconds(2);  // a yield flies to the counter
    EXPECT_GE(PlayerData::Gold, gold);
    EXPECT_EQ(Text(std::string(kHud) + "Gold/Text"), Global::NumDispose(std::to_string(PlayerData::Gold)));
  }

  // The monster tower from level 1 to 2 and finished at once for its diamond price: it holds
  // twice the monsters then, as many as a raid on a seeded opponent needs.
  void UpgradeMonsterTower() {
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    engine::Node* building = world->GetNode()->FindInDescendants("MonsterTowerButton");
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(Drive().Click(building->Path())) << Drive().LastError();
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("monster-tower"));
    const int gold = PlayerData::Gold, diamonds = PlayerData::Diamond;
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/LevelupButton"));
    ASSERT_TRUE(PlayerData::MonsterTowerMarkup) << "the upgrade did not start: " << Toast();
    EXPECT_LT(PlayerData::Gold, gold);
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel/SpeedupButton"));
    Seconds(0.2);
    EXPECT_EQ(Text("UI/BaseLevelPanel/SpeedupButton/Price"), "1");
    ASSERT_NO_FATAL_FAILURE(Shot("monster-tower-upgrading"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/SpeedupButton"));
    EXPECT_EQ(PlayerData::MonsterTowerLevel, 2);
    EXPECT_FALSE(PlayerData::MonsterTowerMarkup);
    EXPECT_EQ(PlayerData::Diamond, diamonds - 1);
    EXPECT_TRUE(Shown("UI/BaseLevelPanel/LevelupButton"));
    ASSERT_NO_FATAL_FAILURE(Shot("monster-tower-upgraded"));
  }

  // Gold and food for the training, each bought for ten diamonds.
  void Shop() {
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "ShopButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/ShopPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("shop"));
    const std::string rows = "UI/ShopPanel/Items/ScrollView/Viewport/Content/";
    for (auto [row, what] : {std::pair{0, &PlayerData::Gold}, std::pair{2, &PlayerData::Food}}) {
      const auto& offer = GlobalConfig::shopList.at(row);
      const int before = *what, diamonds = PlayerData::Diamond;
      ASSERT_NO_FATAL_FAILURE(Press(rows + std::to_string(row) + "/BuyButton"));
      EXPECT_EQ(*what, before + offer->item_count()) << "offer " << offer->id();
      EXPECT_EQ(PlayerData::Diamond, diamonds - offer->buy_item_count());
      EXPECT_EQ(Text(rows + std::to_string(row) + "/AddItem").substr(0, 1), "+");
    }
    ASSERT_NO_FATAL_FAILURE(Shot("shop-bought"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/ShopPanel/CloseButton"));
    EXPECT_FALSE(Shown("UI/ShopPanel"));
  }

  // From the monster tower's screen to its training screen: `count` swordsmen trained in
  // batches of ten (the most one kind queues), each batch finished for diamonds.
  void Train(int monsterId, int count) {
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/MonsterTowerDescription/TrainButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/TrainMonsterPanel"));
    EXPECT_FALSE(Shown("UI/BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("training"));
    auto* panel = Panel<TrainMonsterPanel>("UI/TrainMonsterPanel");
    ASSERT_NE(panel, nullptr);
    TrainMonsterListItem* row = nullptr;
    for (TrainMonsterListItem* r : panel->trainMonsters)
      if (r && r->pvpMonsterData && r->pvpMonsterData->MonsterId == monsterId) row = r;
    ASSERT_NE(row, nullptr) << "no training row for monster " << monsterId;
    const std::string path = row->GetNode()->Path().substr(std::string("Canvas/").size());
    for (int trained = 0; trained < count;) {
      const int batch = std::min(10, count - trained);
      for (int i = 0; i < batch; ++i) ASSERT_NO_FATAL_FAILURE(Press(path));
      EXPECT_EQ(row->pvpMonsterData->MonsterTrainCount, batch) << Toast();
      ASSERT_NO_FATAL_FAILURE(Expect("UI/TrainMonsterPanel/SpeedupButton"));
      if (trained == 0) {
        ASSERT_NO_FATAL_FAILURE(Shot("training-queued"));
      }
      ASSERT_NO_FATAL_FAILURE(Press("UI/TrainMonsterPanel/SpeedupButton"));
      trained += batch;
      ASSERT_EQ(row->pvpMonsterData->MonsterCount, trained) << Toast();
    }
    ASSERT_NO_FATAL_FAILURE(Shot("trained"));
    ASSERT_NO_FATAL_FAILURE(Press(path + "/InfoButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/MonsterInfoPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("monster-info"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/MonsterInfoPanel/CloseButton"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/TrainMonsterPanel/CloseButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel")) << "closing the training goes back to the monster tower";
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/CloseButton"));
    EXPECT_FALSE(Shown("UI/BaseLevelPanel"));
  }

  // A match with a seeded opponent behind the door, every trained monster sent by holding its
  // row, the opponent's main base taken.
  void Raid(int monsterId) {
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "PlunderStartButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/PlunderPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("pvp"));
    // The match reply switches to PVP and starts the door's 1 s close in the same frame.
    ASSERT_TRUE(Drive().Click("Canvas/UI/PlunderPanel/MatchingButton")) << Drive().LastError();
    ASSERT_TRUE(RunUntil([] { return BattleSystem::Battle == Define::Battle::PVP; }, 30)) << "no match: " << Toast();
    EXPECT_EQ(ChallengeData::ChallengedAccount.rfind("seed-", 0), 0u) << ChallengeData::ChallengedAccount;
    Seconds(0.6);
    ASSERT_NO_FATAL_FAILURE(Shot("pvp-door"));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NO_FATAL_FAILURE(Expect(std::string(kHud) + "ChallengeStartButton"));
    Seconds(3);  // the door opens
    EXPECT_FALSE(Shown("UI/PlunderPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("raid-board"));
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "ChallengeStartButton"));
    ASSERT_TRUE(BattleSystem::IsStartGame);
    PVPMonsterListItem* row = nullptr;
    for (PVPMonsterListItem* r : Hud()->pvpMonsterList)
      if (r && r->pvpMonsterData && r->pvpMonsterData->MonsterId == monsterId) row = r;
    ASSERT_NE(row, nullptr) << "no row of monster " << monsterId << " in the PVP bar";
    const int stock = row->count;
    ASSERT_TRUE(Drive().Press(row->GetNode()->Path())) << Drive().LastError();
    Seconds(0.5 + 0.1 * stock + 0.5);
    ASSERT_TRUE(Drive().Release(row->GetNode()->Path())) << Drive().LastError();
    EXPECT_EQ(row->count, 0) << "the held row sends its whole stock";
    Seconds(8);
    ASSERT_NO_FATAL_FAILURE(Shot("raid"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/SettlementPanel", 320));
    ASSERT_TRUE(RunUntilIdle());
    Seconds(0.5);
    ASSERT_NO_FATAL_FAILURE(Shot("raid-victory"));
    EXPECT_EQ(Sprite("UI/SettlementPanel/Title"), "victory") << "the raid was lost";
    EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
    ASSERT_NO_FATAL_FAILURE(Press("UI/SettlementPanel/ConfirmButton"));
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
    EXPECT_EQ(BattleSystem::Battle, Define::Battle::PVE);

    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "ChallengedInfoButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/ChallengedInfoPanel"));
    const std::string first = "UI/ChallengedInfoPanel/Challengeds/ScrollView/Viewport/Content/0/";
    EXPECT_EQ(Text(first + "End"), "胜利");
    EXPECT_EQ(Text(first + "Account"), ChallengeData::ChallengedAccount);
    ASSERT_NO_FATAL_FAILURE(Shot("attack-log"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/ChallengedInfoPanel/CloseButton"));
  }

  // Music and sound off in the settings, then log out and in again.
  void SettingsAndLogOut() {
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "SetupButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/SetupPanel"));
    EXPECT_EQ(Sprite("UI/SetupPanel/MusicButton"), "greenbutton");
    ASSERT_NO_FATAL_FAILURE(Shot("settings"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/SetupPanel/MusicButton"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/SetupPanel/SoundButton"));
    EXPECT_EQ(Sprite("UI/SetupPanel/MusicButton"), "orangebutton");
    EXPECT_EQ(Sprite("UI/SetupPanel/SoundButton"), "orangebutton");
    EXPECT_FALSE(SoundManager::Instance->musicOn);
    EXPECT_FALSE(SoundManager::Instance->soundOn);
    ASSERT_NO_FATAL_FAILURE(Shot("settings-off"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/SetupPanel/LogoutButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/LoginPanel"));
    canvasNode = nullptr;
    EXPECT_EQ(Text("UI/LoginPanel/Account/AccountInput"), account) << "the login screen remembers the account";
    ASSERT_NO_FATAL_FAILURE(Shot("logged-out"));
    const int logins = Received(ProtoID::C2SLogin);
    ASSERT_NO_FATAL_FAILURE(Press("UI/LoginPanel/LoginButton"));
    ASSERT_TRUE(RunUntil([&] { return InGameScene(); }, 20)) << "the login did not load the game scene";
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
    EXPECT_EQ(Received(ProtoID::C2SLogin), logins + 1);
    EXPECT_EQ(PlayerData::MonsterTowerLevel, 2) << "the server kept the upgrade";
    ASSERT_NO_FATAL_FAILURE(Shot("home-again"));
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
  {
    SCOPED_TRACE("yield");
    ASSERT_NO_FATAL_FAILURE(CollectGold());
  }
  {
    SCOPED_TRACE("monster tower");
    ASSERT_NO_FATAL_FAILURE(UpgradeMonsterTower());
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/CloseButton"));
  }
  {
    SCOPED_TRACE("shop");
    ASSERT_NO_FATAL_FAILURE(Shop());
  }
  {
    SCOPED_TRACE("training");
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(Drive().Click(world->GetNode()->FindInDescendants("MonsterTowerButton")->Path()));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Train(kSwordsman, kRaiders));
  }
  {
    SCOPED_TRACE("raid");
    ASSERT_NO_FATAL_FAILURE(Raid(kSwordsman));
  }
  {
    SCOPED_TRACE("settings, log out and in");
    ASSERT_NO_FATAL_FAILURE(SettingsAndLogOut());
  }
}

}  // namespace
