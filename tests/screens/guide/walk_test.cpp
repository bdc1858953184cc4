// The main tutorial's first steps in the real game scene, tapping only what the spotlight lights,
// and a restart in the middle resuming at the step the server holds.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/button_effect.h"
#include "guide_walk.h"
#include "protocol/proto_id.h"
#include "screens/pvp/plunder_panel.h"

namespace {

using guidetest::GuideWalk;

TEST_F(GuideWalk, TheSpotlightLeadsFromEmbattleToTheBoardAndATapBesideItDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(EnterAtStep(Define::GuideStep::EmbattleTower));
  ASSERT_NE(Lit(), nullptr);
  EXPECT_EQ(Lit()->Name(), "EmbattleButton");
  // A tap far from the hole changes nothing.
  Drive().ClickAt({40, 40});
  Frames(40);
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::EmbattleTower);
  EXPECT_EQ(Lit()->Name(), "EmbattleButton");

  ASSERT_NO_FATAL_FAILURE(TapLit());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::ChoiceTower);
  ASSERT_NE(Lit(), nullptr);
  Drive().StepSeconds(1.5);
  EXPECT_FALSE(SavePng("guide_spotlight_tower_row").empty());
  ASSERT_NO_FATAL_FAILURE(TapLit());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::PlaceTower);
  ASSERT_NE(Lit(), nullptr);
  EXPECT_EQ(Lit()->Name(), "TowerSceneMask");
  Drive().StepSeconds(1.5);
  EXPECT_FALSE(SavePng("guide_spotlight_board").empty());
  // Steps 2 and 3 are local: the server still holds 1.
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(59), 0);
}

TEST_F(GuideWalk, ARestartAtPlaceTowerResumesAtTheSavedStep) {
  ASSERT_NO_FATAL_FAILURE(EnterAtStep(Define::GuideStep::EmbattleTower));
  ASSERT_NO_FATAL_FAILURE(TapLit());
  ASSERT_NO_FATAL_FAILURE(TapLit());
  ASSERT_EQ(PlayerData::GuideStep, Define::GuideStep::PlaceTower);
  ASSERT_NO_FATAL_FAILURE(RestartClient());
  ASSERT_NO_FATAL_FAILURE(PreloadBattleContent());
  e->SetFixedStep(hudtest::kStep);
  InstallGuideHooks();
  InstallBattleHooks();
  InstallHudHooks();
  ASSERT_NO_FATAL_FAILURE(Relogin());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::EmbattleTower);
  ASSERT_NO_FATAL_FAILURE(EnterScene());
  ASSERT_NE(Lit(), nullptr);
  EXPECT_EQ(Lit()->Name(), "EmbattleButton");
}

}  // namespace

namespace {

using guidetest::GuideWalk;

// Coming back at step 5 (the first battle not fought yet): the wave start lit again; its tap
// starts the battle and closes the hint, and the layout reply saves step 5 once more.
TEST_F(GuideWalk, AtTheBattleStepTheWaveStartIsLitAgain) {
  ASSERT_NO_FATAL_FAILURE(EnterAtStep(Define::GuideStep::Battle));
  ASSERT_EQ(LitName(), "WaveStartButton");
  const int saved = Received(ProtoID::C2SGuideStep);
  ASSERT_NO_FATAL_FAILURE(TapLit());
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_TRUE(BattleSystem::IsStartGame);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::Battle);
  EXPECT_EQ(Received(ProtoID::C2SGuideStep), saved + 1);
  EXPECT_EQ(Stored("guide_step"), Define::GuideStep::Battle);
}

// Coming back at step 14: the first tower row is lit half a second after the HUD shows, not at once.
TEST_F(GuideWalk, AtTheClickTowerStepTheRowIsLitHalfASecondLater) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  Sql("UPDATE accounts SET guide_step = 14 WHERE id = " + std::to_string(AccountId(account)));
  ASSERT_NO_FATAL_FAILURE(Relogin());
  engine::LoadScene(Define::Scene::Game);
  auto hudShown = [] {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
    engine::Node* n = root ? root->FindChild("GamePanel") : nullptr;
    return n && n->ActiveInHierarchy() ? n->GetComponent<GamePanel>() : nullptr;
  };
  ASSERT_TRUE(RunUntil([&] { return hudShown() != nullptr; }, 20));
  canvasNode = nullptr;
  hud = hudShown();
  EXPECT_EQ(Lit(), nullptr) << "not at once";
  Drive().StepSeconds(0.4);
  EXPECT_EQ(Lit(), nullptr);
  Drive().StepSeconds(0.2);
  ASSERT_FALSE(hud->towerItemList.empty());
  EXPECT_EQ(Lit(), hud->towerItemList.front()->GetNode());
  ASSERT_NO_FATAL_FAILURE(TapLit());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::LevelupTower);
  EXPECT_EQ(Lit(), hud->towerInfo->levelupButton->GetNode());
}

}  // namespace

namespace {

using guidetest::GuideWalk;

// At the matching hint with too little gold for a match: the refusal leaves no spotlight to be
// stuck under; the screen closes, and opening it again lights the matching button again.
TEST_F(GuideWalk, ARefusedMatchAtTheMatchingHintLeavesAWayOut) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  Sql("UPDATE accounts SET guide_step = 16, monster_tower_guide = 1, pvp_guide = 0, gold = 10 WHERE id = " +
      std::to_string(AccountId(account)));
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(EnterScene());
  PlayerData::PVPGuideStep = Define::PVPGuideStep::Matching;
  UIManager::ShowPanel<PlunderPanel>();
  Frames(2);
  ASSERT_EQ(LitName(), "MatchingButton");
  ASSERT_NO_FATAL_FAILURE(TapLit());
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SMatching), 1);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::Matching);
  ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/PlunderPanel/CloseButton"));
  Frames(40);
  engine::Node* entry = UIManager::Current->LayerRoot(Define::UILayer::UI)->FindChild("PlunderPanel");
  EXPECT_FALSE(entry && entry->ActiveInHierarchy());
  UIManager::ShowPanel<PlunderPanel>();
  Frames(2);
  EXPECT_EQ(LitName(), "MatchingButton");
}

}  // namespace
