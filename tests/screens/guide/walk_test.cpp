// The main tutorial's first steps in the real game scene, tapping only what the spotlight lights,
// and a restart in the middle resuming at the step the server holds.
#include <gtest/gtest.h>

#include <string>

#include "../hud/hud_fixture.h"
#include "player/records/player_data.h"
#include "screens/guide/guide.h"
#include "screens/guide/guide_hooks.h"
#include "screens/guide/guide_panel.h"

namespace {

class GuideWalk : public hudtest::Hud {
 protected:
  void SetUp() override {
    Hud::SetUp();
    if (HasFatalFailure()) return;
    InstallGuideHooks();
  }
  void TearDown() override {
    Hooks::ShowGuidePanel = nullptr;
    Hud::TearDown();
  }
  GuidePanel* Overlay() {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::Top) : nullptr;
    engine::Node* n = root ? root->FindChild("GuidePanel") : nullptr;
    return n && n->ActiveInHierarchy() ? n->GetComponent<GuidePanel>() : nullptr;
  }
  // The control the spotlight lights now, read from the overlay.
  engine::Node* Lit() {
    GuidePanel* p = Overlay();
    return p && p->spotlight && p->permeate ? p->permeate->target.Get() : nullptr;
  }
  // Taps the lit control's centre through the real event system and lets its action run.
  void TapLit() {
    engine::Node* lit = Lit();
    ASSERT_NE(lit, nullptr) << "no spotlight at step " << PlayerData::GuideStep;
    Drive().ClickAt(Drive().ScreenPointOf(*lit));
    Frames(40);
  }
  void EnterAtStep(int step) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    Sql("UPDATE accounts SET guide_step = " + std::to_string(step) + " WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_NO_FATAL_FAILURE(EnterScene());
  }
};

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
