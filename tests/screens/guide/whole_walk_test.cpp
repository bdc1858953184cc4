// A new player led through the three tutorials against the local server: registered, logged in
// on the start scene's login screen, and from then on tapping only what the overlay shows (the lit
// control or the dialog box). Between the lines the player does what the game leaves to them:
// confirms the first battle's result, opens the monster tower, finishes its training and its
// upgrade for diamonds. The server ends with the main step 16 and both flags set.
#include <gtest/gtest.h>

#include <string>

#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/input/pointer.h"
#include "framework/ui/button_effect.h"
#include "engine/ui/widgets.h"
#include "guide_walk.h"
#include "protocol/proto_id.h"
#include "screens/hud/pvp_monster_list_item.h"
#include "screens/login/login_hooks.h"

namespace {

constexpr const char* kPassword = "pw-Walk-7";

class WholeWalk : public guidetest::GuideWalk {
 protected:
  void ServerOptions(devserver::GameOptions& o) override { o.seedAccounts = true; }
  void SetUp() override {
    GuideWalk::SetUp();
    if (HasFatalFailure()) return;
    InstallLoginHooks();
  }
  void TearDown() override {
    Hooks::ShowLoginPanel = nullptr;
    GuideWalk::TearDown();
  }

  void Fill(const std::string& path, const std::string& text) {
    auto* field = Drive().Find(path) ? Drive().Find(path)->GetComponent<engine::ui::InputField>() : nullptr;
    ASSERT_NE(field, nullptr) << path;
    field->SetText("");
    ASSERT_NO_FATAL_FAILURE(TypeInto(path, text));
  }
  GamePanel* Hud() {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
    engine::Node* n = root ? root->FindChild("GamePanel") : nullptr;
    return n && n->ActiveInHierarchy() ? n->GetComponent<GamePanel>() : nullptr;
  }
  BattlePanel* World() {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
    engine::Node* n = root ? root->FindChild("BattlePanel") : nullptr;
    return n ? n->GetComponent<BattlePanel>() : nullptr;
  }
  bool Shown(const char* panel) {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
    engine::Node* n = root ? root->FindChild(panel) : nullptr;
    return n && n->ActiveInHierarchy();
  }
  // A tap on a control the overlay does not cover (it is hidden), waiting out the press.
  void Play(const std::string& path) {
    ASSERT_EQ(Overlay(), nullptr) << "the overlay is up at step " << PlayerData::GuideStep;
    ASSERT_NO_FATAL_FAILURE(Tap(path));
    Frames(40);
    ASSERT_TRUE(RunUntilIdle());
  }
  // Runs until the spotlight lights the control of that name.
  bool UntilLit(const std::string& name, double seconds = 30) {
    return RunUntil([&] { return LitName() == name && Idle(); }, seconds);
  }

  // 0: the intro on the start scene, and the game scene its step-1 reply opens.
  void Intro() {
    account = FreshAccount();
    int registered = 0;
    PlayerSystem::EventRegister.Subscribe(this, [&registered] { ++registered; });
    PlayerSystem::SendRegister(account, kPassword);
    const bool reg = RunUntil([&] { return registered > 0 && Idle(); });
    PlayerSystem::EventRegister.UnsubscribeOwner(this);
    ASSERT_TRUE(reg);
    ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::BackToLogin));
    ASSERT_TRUE(Drive().WaitFor("Canvas/UI/LoginPanel", 5));
    ASSERT_NO_FATAL_FAILURE(Fill("Canvas/UI/LoginPanel/Account/AccountInput", account));
    ASSERT_NO_FATAL_FAILURE(Fill("Canvas/UI/LoginPanel/Password/PasswordInput", kPassword));
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/LoginPanel/LoginButton"));
    ASSERT_TRUE(RunUntil([&] { return Overlay() != nullptr; }, 30)) << "no intro after the login";
    EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::Dialog);
    // Three pages typed and faded, step 1 saved, the game scene loaded by its reply.
    ASSERT_TRUE(RunUntil([&] { return e->Scenes().ActiveIndex() == Define::Scene::Game && Hud() && World(); }, 120))
        << "the intro did not lead into the game";
    hud = Hud();
    Frames(40);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Received(ProtoID::C2SGuideStep), 1);
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::EmbattleTower);
  }

  // 1 to 5: into the placement mode, a tower taken from the list and dropped onto the board, the
  // wave started and the battle played to its result.
  void FirstBattle() {
    ASSERT_EQ(LitName(), "EmbattleButton");
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_EQ(PlayerData::GuideStep, Define::GuideStep::ChoiceTower);
    ASSERT_EQ(Lit(), hud->towerItemList.at(0)->GetNode());
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_EQ(PlayerData::GuideStep, Define::GuideStep::PlaceTower);
    ASSERT_EQ(LitName(), "TowerSceneMask");
    EXPECT_EQ(DialogText(), Global::LanguageText(101));
    ASSERT_FALSE(BattleSystem::Towers.empty());
    Tower* tower = BattleSystem::Towers.back().Get();
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(tower->TowerIndex, -1) << "a new tower to drag";
    Drive().StepSeconds(1.5);  // the hole closes onto the board
    EXPECT_FALSE(SavePng("guide_walk_place_tower").empty());
    // Held, dragged four cells to the left and let go: it falls and lands.
    const engine::Vec2 from = tower->GetNode()->Position().xy();
    engine::input::Pointer::InjectDown(from);
    Frames(2);
    for (int k = 1; k <= 16; ++k) {
      engine::input::Pointer::InjectMove(from + engine::Vec2(-10.0f * k, 0));
      Frames(1);
    }
    engine::input::Pointer::InjectUp(from + engine::Vec2(-160, 0));
    ASSERT_TRUE(UntilStep(Define::GuideStep::WaveStart)) << "the tower did not land";
    EXPECT_GE(tower->TowerIndex, 0);
    ASSERT_EQ(LitName(), "WaveStartButton");
    EXPECT_EQ(Received(ProtoID::C2SGuideStep), 1) << "steps 2 to 4 are not saved";
    ASSERT_NO_FATAL_FAILURE(TapLit());
    EXPECT_EQ(Overlay(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Stored("guide_step") == Define::GuideStep::Battle && Idle(); }))
        << "the layout reply sends step 5";
    ASSERT_TRUE(BattleSystem::IsStartGame);
    // The battle: its first monster on the board, then every monster out of the way and every
    // wave out, as if the tower had shot them, so the world panel decides the victory.
    ASSERT_TRUE(RunUntil([] { return !MonsterSystem::Monsters.empty(); }, 30));
    BattlePanel* world = World();
    for (auto& ref : MonsterSystem::Monsters)
      if (Monster* m = ref.Get()) m->IsLadder = true;
    world->wave = world->maxWave + 1;
    world->waveReference = nullptr;
    world->isChangeWave = true;
    ASSERT_TRUE(RunUntil([&] { return Shown("SettlementPanel") && Idle(); }, 30));
    Frames(64);
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/SettlementPanel/ConfirmButton"));
    // Home behind the door; the reset opens the collect dialog and saves step 6.
    ASSERT_TRUE(RunUntil([&] { return DialogShown() && Stored("guide_step") == 6 && Idle(); }, 30));
  }

  // 6 to 10: the collect dialog, the three yields, the main-base dialog of two pages.
  void Yields() {
    EXPECT_EQ(DialogText(), Global::LanguageText(102));
    ASSERT_NO_FATAL_FAILURE(TapDialog());
    ASSERT_TRUE(UntilStep(Define::GuideStep::CollectGoldYield));
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::CollectGoldYield);
    BattlePanel* world = World();
    const std::pair<int, ButtonEffect*> yields[] = {{Define::GuideStep::CollectGoldYield, world->goldButton},
                                                    {Define::GuideStep::CollectFoodYield, world->foodButton},
                                                    {Define::GuideStep::CollectWoodYield, world->woodButton}};
    for (const auto& yield : yields) {
      const int step = yield.first;
      engine::Node* button = yield.second->GetNode();
      ASSERT_TRUE(RunUntil([&] { return Lit() == button && Idle(); })) << "step " << step;
      if (step == Define::GuideStep::CollectGoldYield) {
        Drive().StepSeconds(1.5);
        EXPECT_FALSE(SavePng("guide_walk_gold_base").empty());
      }
      const int asked = Received(ProtoID::C2SGetYield);
      ASSERT_NO_FATAL_FAILURE(TapLit());
      ASSERT_TRUE(UntilStep(step + 1)) << "step " << step;
      EXPECT_EQ(Received(ProtoID::C2SGetYield), asked + 1) << "one tap, one yield";
      EXPECT_EQ(Stored("guide_step"), step + 1);
    }
    ASSERT_TRUE(RunUntil([&] { return DialogShown() && Idle(); }));
    EXPECT_EQ(DialogText(), Global::LanguageText(103));
    ASSERT_NO_FATAL_FAILURE(TapDialog());
    EXPECT_EQ(DialogText(), Global::LanguageText(104));
    EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::LevelupMainBaseDialog);
    ASSERT_NO_FATAL_FAILURE(TapDialog());
    ASSERT_TRUE(UntilStep(Define::GuideStep::LevelupMainBase));
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::LevelupMainBase);
  }

  // 11 to 16: the main base raised and finished, its screen closed, the first tower raised.
  void Upgrades() {
    ASSERT_TRUE(RunUntil([&] { return Lit() == World()->mainBaseButton->GetNode() && Idle(); }));
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(Shown("BaseLevelPanel"));
    ASSERT_TRUE(UntilLit("LevelupButton"));
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(UntilLit("SpeedupButton")) << "step " << PlayerData::GuideStep;
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::SpeedupMainBase);
    EXPECT_EQ(Received(ProtoID::C2SLevelupBuilding), 1);
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(UntilLit("CloseButton")) << "step " << PlayerData::GuideStep;
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::CloseMainBase);
    EXPECT_EQ(Received(ProtoID::C2SBuildingSpeedup), 1);
    EXPECT_EQ(PlayerData::MainBaseLevel, 2);
    ASSERT_NO_FATAL_FAILURE(TapLit());
    EXPECT_FALSE(Shown("BaseLevelPanel"));
    ASSERT_EQ(PlayerData::GuideStep, Define::GuideStep::ClickTower);
    ASSERT_TRUE(RunUntil([&] { return Lit() == hud->towerItemList.at(0)->GetNode() && Idle(); }));
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_EQ(PlayerData::GuideStep, Define::GuideStep::LevelupTower);
    ASSERT_TRUE(RunUntil([&] { return Lit() == hud->towerInfo->levelupButton->GetNode() && Idle(); }));
    EXPECT_EQ(Stored("guide_step"), Define::GuideStep::CloseMainBase) << "14 and 15 are not saved";
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(RunUntil([&] { return Stored("guide_step") == Define::MaxGuideStep && Idle(); }));
    EXPECT_EQ(Received(ProtoID::C2SLevelupTower), 1) << "one tap, one level-up";
    EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::CompleteGuideStep);
    EXPECT_EQ(Overlay(), nullptr);
  }

  // The monster-tower line: its dialog, the train button, the first training row.
  void MonsterTower() {
    // Gold for what comes (the monster tower's upgrade, the match), bought with diamonds.
    ASSERT_NO_FATAL_FAILURE(Play(std::string(hudtest::kHud) + "/ShopButton"));
    const int gold = PlayerData::Gold;
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/ShopPanel/Items/ScrollView/Viewport/Content/0/BuyButton"));
    ASSERT_GT(PlayerData::Gold, gold);
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/ShopPanel/CloseButton"));
    engine::Node* towerButton = World()->node().FindInDescendants("MonsterTowerButton");
    ASSERT_NE(towerButton, nullptr);
    ASSERT_NO_FATAL_FAILURE(Play(towerButton->Path()));
    ASSERT_TRUE(Shown("BaseLevelPanel"));
    ASSERT_TRUE(DialogShown());
    EXPECT_EQ(DialogText(), Global::LanguageText(105));
    ASSERT_NO_FATAL_FAILURE(TapDialog());
    EXPECT_EQ(PlayerData::MonsterTowerGuideStep, Define::MonsterTowerGuideStep::TrainMonster);
    ASSERT_EQ(LitName(), "TrainButton");
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(Shown("TrainMonsterPanel"));
    EXPECT_EQ(PlayerData::MonsterTowerGuideStep, Define::MonsterTowerGuideStep::Monster);
    // The first row lit half a second after the screen is drawn.
    ASSERT_TRUE(RunUntil([&] { return Lit() != nullptr && Idle(); }, 10));
    EXPECT_EQ(DialogText(), Global::LanguageText(106));
    const int trained = Received(ProtoID::C2STrainMonster);
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(RunUntil([&] { return Stored("monster_tower_guide") == 1 && Idle(); }));
    EXPECT_EQ(Received(ProtoID::C2STrainMonster), trained + 1) << "one tap, one unit";
    EXPECT_TRUE(PlayerData::MonsterTowerGuide);
    EXPECT_EQ(Overlay(), nullptr);
  }

  // Play between the lines: the unit finished, the monster tower raised to 2 and finished.
  void ReadyForRaids() {
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/TrainMonsterPanel/SpeedupButton"));
    ASSERT_GT(MonsterSystem::GetPVPMonsterCount(), 0);
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/TrainMonsterPanel/CloseButton"));
    ASSERT_TRUE(Shown("BaseLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/BaseLevelPanel/LevelupButton"));
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/BaseLevelPanel/SpeedupButton"));
    ASSERT_EQ(PlayerData::MonsterTowerLevel, 2);
    ASSERT_NO_FATAL_FAILURE(Play("Canvas/UI/BaseLevelPanel/CloseButton"));
  }

  // The PVP line: the plunder button, the matching button, the attack's start, the first row.
  void FirstRaid() {
    ASSERT_TRUE(UntilLit("PlunderStartButton")) << "no PVP hint on the home view";
    EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::PlunderStart);
    ASSERT_NO_FATAL_FAILURE(TapLit());
    ASSERT_TRUE(Shown("PlunderPanel"));
    EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::Matching);
    ASSERT_TRUE(RunUntil([&] { return Lit() != nullptr && Idle(); }, 10));
    EXPECT_EQ(DialogText(), Global::LanguageText(107));
    ASSERT_NO_FATAL_FAILURE(TapLit());
    // Matched behind the door; the opponent's board brings the hint on the attack's start.
    ASSERT_TRUE(UntilLit("ChallengeStartButton", 30)) << "PVP step " << PlayerData::PVPGuideStep;
    EXPECT_EQ(Received(ProtoID::C2SMatching), 1);
    EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::ChallengeStart);
    EXPECT_EQ(DialogText(), Global::LanguageText(108));
    // The hint comes with the opponent's board behind the shut door; the button to tap shows when
    // the door opens.
    ASSERT_TRUE(RunUntil([&] { return Lit() && Lit()->ActiveInHierarchy(); }, 10));
    Drive().StepSeconds(1.5);
    EXPECT_FALSE(SavePng("guide_walk_challenge_start").empty());
    ASSERT_NO_FATAL_FAILURE(TapLit());
    EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::PVPMonster);
    ASSERT_FALSE(hud->pvpMonsterList.empty());
    ASSERT_EQ(Lit(), hud->pvpMonsterList.front()->GetNode());
    EXPECT_EQ(DialogText(), Global::LanguageText(109));
    Drive().StepSeconds(1.5);
    EXPECT_FALSE(SavePng("guide_walk_pvp_row").empty());
    PVPMonsterListItem* row = hud->pvpMonsterList.front();
    const int left = row->count;
    ASSERT_NO_FATAL_FAILURE(TapLit());
    EXPECT_EQ(row->count, left - 1) << "one tap, one monster sent";
    ASSERT_TRUE(RunUntil([&] { return Stored("pvp_guide") == 1 && Idle(); }));
    EXPECT_TRUE(PlayerData::PVPGuide);
    EXPECT_EQ(Overlay(), nullptr);
  }
};

TEST_F(WholeWalk, ANewPlayerIsLedThroughAllThreeTutorials) {
  ASSERT_NO_FATAL_FAILURE(Intro());
  ASSERT_NO_FATAL_FAILURE(FirstBattle());
  ASSERT_NO_FATAL_FAILURE(Yields());
  ASSERT_NO_FATAL_FAILURE(Upgrades());
  ASSERT_NO_FATAL_FAILURE(MonsterTower());
  ASSERT_NO_FATAL_FAILURE(ReadyForRaids());
  ASSERT_NO_FATAL_FAILURE(FirstRaid());
  EXPECT_EQ(Stored("guide_step"), 16);
  EXPECT_EQ(Stored("monster_tower_guide"), 1);
  EXPECT_EQ(Stored("pvp_guide"), 1);
}

}  // namespace
