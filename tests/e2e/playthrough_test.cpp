// The whole game as a new player plays it, headless, through taps only: register, the tutorial,
// chapter 1 level 1 won with three stars, a building upgraded and sped up, an offer bought,
// monsters trained, a raid on a seeded opponent won, the settings switched, log out and in.
// Every screen on the way is written to <build>/playthrough/.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "screens/guide/guide.h"
#include "screens/guide/guide_panel.h"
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
// The raid: ten swordsmen and five climbers, what a level-2 monster tower holds, take a seeded
// opponent's main base; sent in this order.
struct Raiders {
  int monsterId, count;
};
const Raiders kRaiders[] = {{201, 10}, {203, 5}};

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

  // ---- The tutorial -------------------------------------------------------------------------

  GuidePanel* Overlay() {
    engine::Node* n = At("Top/GuidePanel");
    return n && n->ActiveInHierarchy() ? n->GetComponent<GuidePanel>() : nullptr;
  }
  // The control the spotlight lights now.
  engine::Node* Lit() {
    GuidePanel* p = Overlay();
    return p && p->spotlight && p->permeate ? p->permeate->target.Get() : nullptr;
  }
  // A dialog without a spotlight, moved on by its button (a spotlight may carry a text too).
  bool DialogShown() { return Overlay() && !Overlay()->spotlight && Shown("Top/GuidePanel/DialogButton"); }
  // Taps the lit control through the mask's hole and lets its action and replies run.
  void TapLit() {
    engine::Node* lit = Lit();
    ASSERT_NE(lit, nullptr) << "nothing lit at tutorial step " << PlayerData::GuideStep;
    ASSERT_NO_FATAL_FAILURE(ClickAt(Drive().ScreenPointOf(*lit)));
    Frames(playthrough::kSecond / 2);
    ASSERT_TRUE(RunUntilIdle());
  }
  void TapDialog() { ASSERT_NO_FATAL_FAILURE(Press("Top/GuidePanel/DialogButton")); }

  // The intro's pages in the start scene, then every step of the main tutorial in the game scene
  // by tapping what the spotlight lights or the dialog's button; the tower of step 3 dragged onto
  // the board, the battle of step 5 (chapter 1 level 1) fought and confirmed.
  void Tutorial() {
    ASSERT_NO_FATAL_FAILURE(Expect("Top/GuidePanel")) << "a new account's login opens the intro";
    Seconds(1.5);  // the first page half typed on the dark screen
    ASSERT_NO_FATAL_FAILURE(Shot("tutorial-intro", 2));
    ASSERT_TRUE(RunUntil([&] { return InGameScene(); }, 120)) << "the intro did not lead to the game scene";
    canvasNode = nullptr;
    std::set<int> pictured;
    for (int guard = 0; PlayerData::GuideStep < Define::GuideStep::CompleteGuideStep; ++guard) {
      ASSERT_LT(guard, 80) << "the tutorial is stuck at step " << PlayerData::GuideStep;
      const int step = PlayerData::GuideStep;
      ASSERT_TRUE(RunUntil([&] { return Overlay() || Shown("UI/SettlementPanel"); }, 120))
          << "no hint at tutorial step " << step;
      if (Shown("UI/SettlementPanel")) {  // the first battle's end
        ASSERT_TRUE(RunUntilIdle());
        Seconds(0.5);
        ASSERT_NO_FATAL_FAILURE(Shot("tutorial-victory"));
        // One tower is all the tutorial lets the player place: a win, not three stars.
        EXPECT_EQ(Sprite("UI/SettlementPanel/Title"), "victory") << "the tutorial's battle was lost";
        ASSERT_NO_FATAL_FAILURE(Press("UI/SettlementPanel/ConfirmButton"));
        ASSERT_NO_FATAL_FAILURE(ExpectHome());
        continue;
      }
      Seconds(1.2);  // the spotlight closes onto its control
      if (pictured.insert(step).second) {
        ASSERT_NO_FATAL_FAILURE(Shot("tutorial-" + std::to_string(step)));
      }
      if (DialogShown()) {
        ASSERT_NO_FATAL_FAILURE(TapDialog());
      } else if (step == Define::GuideStep::PlaceTower) {
        ASSERT_NO_FATAL_FAILURE(DropTower(kTowerX.front()));
      } else {
        ASSERT_NO_FATAL_FAILURE(TapLit());
      }
    }
    ASSERT_TRUE(RunUntil([&] { return !Overlay() && Idle(); }, 10)) << "the overlay stays after the tutorial";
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

    const int settlements = Received(ProtoID::C2SPVESettlement);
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
    EXPECT_EQ(Received(ProtoID::C2SPVESettlement), settlements + 1);
    ASSERT_FALSE(PlayerSystem::CustomDatas.empty());
    EXPECT_EQ(PlayerSystem::CustomDatas.front()->Star, 3);

    // The door halfway shut: the confirm's action runs 0.3 s after the tap, the leaves take 1 s.
    ASSERT_NO_FATAL_FAILURE(Click("Canvas/UI/SettlementPanel/ConfirmButton"));
    Seconds(0.3 + 0.6);
    ASSERT_NO_FATAL_FAILURE(Shot("door"));
    ASSERT_NO_FATAL_FAILURE(ExpectHome());
    EXPECT_FALSE(Shown("UI/SettlementPanel"));
  }

  // A placed tower whose column starts at board x.
  static bool TowerAt(float x) {
    for (const auto& r : BattleSystem::Towers)
      if (const Tower* t = r.Get(); t && t->TowerIndex >= 0 && t->Position().x == x) return true;
    return false;
  }

  // One tower of kind `towerId` from the tower list, dragged to the column of board x; nothing
  // when one stands there already (the tutorial's).
  void PlaceTower(int towerId, float x) {
    if (TowerAt(x)) return;
    GamePanel* hud = Hud();
    ASSERT_NE(hud, nullptr);
    TowerListItem* row = nullptr;
    for (TowerListItem* r : hud->towerItemList)
      if (r && r->towerData && r->towerData->TowerId == towerId) row = r;
    ASSERT_NE(row, nullptr) << "no tower row of kind " << towerId;
    ASSERT_NO_FATAL_FAILURE(Click(row->GetNode()->Path()));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(DropTower(x));
  }
  // The tower taken from the list, dragged to the column of board x and let go.
  void DropTower(float x) {
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    const int before = BattleSystem::TowerCount;
    // The pointer inside the column, low over the ground where no button lies (screen y is up).
    const engine::Vec2 at{world->towersChild->TransformPoint({x + 10, 0, 0}).x, 140};
    ASSERT_NO_FATAL_FAILURE(Settle());
    Drive().PressAt(at);
    Frames(2);
    Drive().ReleaseAt(at);
    ASSERT_TRUE(RunUntil([&] { return BattleSystem::TowerCount == before + 1 && Idle(); }, 20))
        << "the tower did not land at " << x;
    Seconds(1);
  }

  // The gold mine's yield collected from the coins beside it.
  void CollectGold() {
    BattlePanel* world = World();
    ASSERT_NE(world, nullptr);
    engine::Node* coins = world->GetNode()->FindInDescendants("GoldBaseButton");
    coins = coins ? coins->FindInDescendants("IconButton") : nullptr;
    ASSERT_NE(coins, nullptr);
    const int gold = PlayerData::Gold, asked = Received(ProtoID::C2SGetYield);
    ASSERT_NO_FATAL_FAILURE(Click(coins->Path()));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Received(ProtoID::C2SGetYield), asked + 1);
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
    ASSERT_NO_FATAL_FAILURE(Click(building->Path()));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel"));
    if (!PlayerData::MonsterTowerGuide) {
      ASSERT_NO_FATAL_FAILURE(MonsterTowerTutorial());
    }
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

  // The monster tower's own tutorial on its first visit: its dialog, the lit train button, the
  // lit first training row (one monster queued), then back to the monster tower's screen.
  void MonsterTowerTutorial() {
    ASSERT_TRUE(RunUntil([&] { return DialogShown(); }, 5)) << "no monster-tower dialog";
    Seconds(1);
    ASSERT_NO_FATAL_FAILURE(Shot("monster-tower-tutorial"));
    ASSERT_NO_FATAL_FAILURE(TapDialog());
    ASSERT_TRUE(RunUntil([&] { return Lit() != nullptr; }, 5)) << "no spotlight on the train button";
    EXPECT_EQ(Lit()->Name(), "TrainButton");
    Seconds(1.2);
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_NO_FATAL_FAILURE(Expect("UI/TrainMonsterPanel"));
    ASSERT_TRUE(RunUntil([&] { return Lit() != nullptr && Lit()->Name() != "TrainButton"; }, 5))
        << "no spotlight on a training row";
    Seconds(1.2);
    ASSERT_NO_FATAL_FAILURE(Shot("training-tutorial"));
    ASSERT_NO_FATAL_FAILURE(TapLit());
    EXPECT_TRUE(PlayerData::MonsterTowerGuide);
    ASSERT_TRUE(RunUntil([&] { return !Overlay() && Idle(); }, 5)) << "the overlay stays after the monster tutorial";
    ASSERT_NO_FATAL_FAILURE(Press("UI/TrainMonsterPanel/CloseButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel"));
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

  // The training row or the PVP bar row of a monster kind.
  template <typename Row>
  static Row* RowOf(const std::vector<Row*>& rows, int monsterId) {
    for (Row* r : rows)
      if (r && r->pvpMonsterData && r->pvpMonsterData->MonsterId == monsterId) return r;
    return nullptr;
  }
  // What the server answered the last request of that id ("ok" or why not).
  std::string LastOutcome(int protoId) {
    std::string out;
    for (const auto& entry : game->Log().Entries())
      if (entry.protoId == protoId) out = entry.outcome;
    return out;
  }
  static std::string PathOf(engine::Node* n) { return n->Path().substr(std::string("Canvas/").size()); }

  // From the monster tower's screen to its training screen: the raiders queued one click each
  // (with the tutorial's first swordsman), a look at one kind's values, then the whole queue
  // finished for diamonds; back to the home view, where the trained stock starts the PVP
  // tutorial.
  void Train() {
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/MonsterTowerDescription/TrainButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/TrainMonsterPanel"));
    EXPECT_FALSE(Shown("UI/BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("training"));
    auto* panel = Panel<TrainMonsterPanel>("UI/TrainMonsterPanel");
    ASSERT_NE(panel, nullptr);
    for (const Raiders& r : kRaiders) {
      TrainMonsterListItem* row = RowOf(panel->trainMonsters, r.monsterId);
      ASSERT_NE(row, nullptr) << "no training row for monster " << r.monsterId;
      PVPMonsterData& kind = *row->pvpMonsterData;
      while (kind.MonsterCount + kind.MonsterTrainCount < r.count) {
        const int queued = kind.MonsterTrainCount, sent = Received(ProtoID::C2STrainMonster);
        ASSERT_NO_FATAL_FAILURE(Press(PathOf(row->GetNode())));
        ASSERT_EQ(kind.MonsterTrainCount, queued + 1)
            << "the row of monster " << r.monsterId << " queued nothing: " << Toast() << " (server: "
            << LastOutcome(ProtoID::C2STrainMonster) << ", requests " << sent << " -> " << Received(ProtoID::C2STrainMonster)
            << ", overlay " << (Overlay() != nullptr) << ", stock " << kind.MonsterCount << ")";
      }
    }
    ASSERT_NO_FATAL_FAILURE(Expect("UI/TrainMonsterPanel/SpeedupButton"));
    ASSERT_NO_FATAL_FAILURE(Shot("training-queued"));
    TrainMonsterListItem* first = RowOf(panel->trainMonsters, kRaiders[0].monsterId);
    ASSERT_NO_FATAL_FAILURE(Press(PathOf(first->GetNode()) + "/InfoButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/MonsterInfoPanel"));
    ASSERT_NO_FATAL_FAILURE(Shot("monster-info"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/MonsterInfoPanel/CloseButton"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/TrainMonsterPanel/SpeedupButton"));
    for (const Raiders& r : kRaiders) {
      const auto* row = RowOf(panel->trainMonsters, r.monsterId);
      EXPECT_EQ(row->pvpMonsterData->MonsterCount, r.count) << "monster " << r.monsterId;
      EXPECT_EQ(row->pvpMonsterData->MonsterTrainCount, 0) << "monster " << r.monsterId;
    }
    Seconds(0.5);
    EXPECT_EQ(Overlay(), nullptr) << "the PVP tutorial waits while the training screen is open";
    ASSERT_NO_FATAL_FAILURE(Shot("trained"));
    ASSERT_NO_FATAL_FAILURE(Press("UI/TrainMonsterPanel/CloseButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel")) << "closing the training goes back to the monster tower";
    ASSERT_NO_FATAL_FAILURE(Press("UI/BaseLevelPanel/CloseButton"));
    EXPECT_FALSE(Shown("UI/BaseLevelPanel"));
    // Back on the home view with monsters trained, the PVP tutorial lights the plunder button.
    ASSERT_TRUE(RunUntil([&] { return Lit() != nullptr; }, 5)) << "no PVP tutorial once monsters are trained";
    EXPECT_EQ(Lit()->Name(), "PlunderStartButton");
    Seconds(1.2);
    ASSERT_NO_FATAL_FAILURE(Shot("pvp-tutorial"));
  }

  // The PVP tutorial's way into a raid on a seeded opponent: the lit plunder button, the lit
  // matching button, the door, the lit attack button; then every trained monster sent, a kind at
  // a time by holding its row in the PVP bar; the opponent's main base taken.
  void Raid() {
    ASSERT_NO_FATAL_FAILURE(Press(std::string(kHud) + "PlunderStartButton"));
    ASSERT_NO_FATAL_FAILURE(Expect("UI/PlunderPanel"));
    EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::Matching);
    Seconds(1.2);
    ASSERT_NO_FATAL_FAILURE(Shot("pvp"));
    // The match reply switches to PVP and starts the door's 1 s close in the same frame.
    ASSERT_NO_FATAL_FAILURE(Click("Canvas/UI/PlunderPanel/MatchingButton"));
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
    for (const Raiders& r : kRaiders) {
      PVPMonsterListItem* row = RowOf(Hud()->pvpMonsterList, r.monsterId);
      ASSERT_NE(row, nullptr) << "no row of monster " << r.monsterId << " in the PVP bar";
      ASSERT_EQ(row->count, r.count);
      ASSERT_NO_FATAL_FAILURE(Settle());
      ASSERT_TRUE(Drive().Press(row->GetNode()->Path())) << Drive().LastError();
      Seconds(0.5 + 0.1 * r.count + 0.5);
      ASSERT_TRUE(Drive().Release(row->GetNode()->Path())) << Drive().LastError();
      Frames(playthrough::kSecond / 2);
      EXPECT_EQ(row->count, 0) << "the held row of monster " << r.monsterId << " sends its whole stock";
    }
    EXPECT_TRUE(PlayerData::PVPGuide) << "the first monster sent ends the PVP tutorial";
    EXPECT_EQ(Overlay(), nullptr);
    Seconds(6);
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
    const std::string row = "UI/ChallengedInfoPanel/Challengeds/ScrollView/Viewport/Content/0/";
    EXPECT_EQ(Text(row + "End"), "胜利");
    EXPECT_EQ(Text(row + "Account"), ChallengeData::ChallengedAccount);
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
    ASSERT_NO_FATAL_FAILURE(Click(world->GetNode()->FindInDescendants("MonsterTowerButton")->Path()));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Expect("UI/BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Train());
  }
  {
    SCOPED_TRACE("raid");
    ASSERT_NO_FATAL_FAILURE(Raid());
  }
  {
    SCOPED_TRACE("settings, log out and in");
    ASSERT_NO_FATAL_FAILURE(SettingsAndLogOut());
  }
}

}  // namespace
