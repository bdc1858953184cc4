// The main tutorial's first steps in the real game scene, tapping only what the spotlight lights,
// and a restart in the middle resuming at the step the server holds.
#include <gtest/gtest.h>

#include <string>

#include "guide_walk.h"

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
  for (auto routine : {&AssetLoader::LoadEffects, &AssetLoader::LoadModels}) {
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(routine());
    for (int i = 0; i < 1200 && h.IsRunning(); ++i) e->StepFrames(1);
    ASSERT_FALSE(h.IsRunning()) << "battle content preload did not end";
  }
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
