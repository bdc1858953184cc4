/*
 * Shows the popup panels through UIManager, steps simulated frames and checks their text, fading,
 * pausing and handling of input. A test calls MakeManager before it shows a panel, then lets time
 * pass with Frames, where 60 frames make one second unless SetFixedStep changes the rate. Tap
 * presses a button the way a player would, and what the panels ask of the rest of the game is read
 * back from `calls` as names such as "door:3". The loading bar tests build their panel by hand
 * from nodes instead. Several tests also set static state in PlayerSystem, BattleSystem or
 * AssetLoader, which the panels read.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/content/asset.h"
#include "engine/log/log.h"
#include "framework/content/asset_loader.h"
#include "framework/ui/button_effect.h"
#include "framework/popups/loading_panel.h"
#include "framework/popups/notice_panel.h"
#include "framework/popups/role_tips_panel.h"
#include "framework/popups/tip_panel.h"
#include "framework/popups/waiting_panel.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;
using L = Define::UILayer;

class Popups : public World {};

// The hold is measured in seconds but the fade in frames, so two frame rates are tried. At 60 fps
// the checks fall on frames 59, 142 and 147; at 30 fps on frames 29, 112 and 117. The 88 frames
// from the first check to the last are the same in both, which a fade measured in seconds would
// not pass.
TEST_F(Popups, ToastStaysOpaqueOneSecondThenFadesInEightyFiveFramesAndClosesItself) {
  struct Case {
    double fps;
  } cases[] = {{60}, {30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    e.SetFixedStep(1.0 / c.fps);
    MakeManager();
    auto* tip = UIManager::ShowPanel<TipPanel>(L::Top, {std::string("金币不足")});
    ASSERT_NE(tip, nullptr);
    const int second = static_cast<int>(c.fps);
    // One frame short of the full second, the last moment at which full opacity is certain.
    Frames(second - 1);
    EXPECT_FLOAT_EQ(tip->text->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(tip->frame->Alpha(), 1.0f);
    Frames(83);
    EXPECT_TRUE(tip->GetNode()->ActiveSelf());
    EXPECT_GT(tip->text->Alpha(), 0.0f);
    EXPECT_LT(tip->text->Alpha(), 0.1f);
    Frames(5);
    EXPECT_FALSE(tip->GetNode()->ActiveSelf());
    EXPECT_TRUE(tip->isClosePanel);
    // Closing hides the panel but leaves it under its layer, ready for the next show. The UI layer
    // stays empty because the toast was asked for on Top.
    EXPECT_EQ(tip->GetNode()->Parent(), UIManager::Current->Top);
    EXPECT_EQ(UIManager::Current->UI->ChildCount(), 0u);
    // The canvas goes, with a frame for the destruction to take effect, before the next case
    // builds a new manager.
    engine::Destroy(canvasNode);
    Frames(1);
  }
}

TEST_F(Popups, ToastRisesTwoHundredInTwoSecondsAndANewToastRestarts) {
  MakeManager();
  auto* tip = UIManager::ShowPanel<TipPanel>(L::Top, {std::string("one")});
  engine::Node* frame = &tip->frame->node();
  Frames(61);  // 1 s of movement (it starts the frame after the show)
  EXPECT_GT(frame->LocalPosition().y, 50);
  EXPECT_LT(frame->LocalPosition().y, 200);
  Frames(60);
  EXPECT_NEAR(frame->LocalPosition().y, 200, 0.5);
  // The toast is still rising and fading state from the first show; a second show reuses the same
  // panel and has to reset its text, alpha and position together.
  UIManager::ShowPanel<TipPanel>(L::Top, {std::string("two")});
  EXPECT_EQ(tip->text->GetText(), "two");
  EXPECT_FLOAT_EQ(tip->alpha, 255);
  EXPECT_EQ(frame->LocalPosition().y, 0);
  // About half a second into the second toast. The first one was already past its one second hold
  // by frame 121, so full alpha here means that the hold began anew as well as the rise.
  Frames(31);
  EXPECT_GT(frame->LocalPosition().y, 0);
  EXPECT_LT(frame->LocalPosition().y, 150);
  EXPECT_FLOAT_EQ(tip->text->Alpha(), 1.0f);
}

// A panel argument need not be a string: the number 55 is shown as its digits, not looked up as a
// text id.
TEST_F(Popups, ToastTakesTheTextFormOfItsArgument) {
  MakeManager();
  auto* tip = UIManager::ShowPanel<TipPanel>(L::Top, {55});
  EXPECT_EQ(tip->text->GetText(), "55");
}

TEST_F(Popups, BlockerHidesItsSpinnerAndStopsTheScreensBelowFromInput) {
  MakeManager();
  engine::Node* n = engine::Node::Create("Below", UIManager::Current->UI);
  n->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({200, 80});
  n->AddComponent<engine::ui::Image>();
  auto* below = n->AddComponent<ButtonEffect>();
  int clicks = 0;
  // This listener has run by the time Tap returns, so the counts below are read without stepping
  // frames.
  below->AddListener([&] { ++clicks; }, false);
  auto* w = UIManager::ShowPanel<WaitingPanel>(L::Top);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->waiting, nullptr);
  EXPECT_FALSE(w->waiting->ActiveSelf());
  EXPECT_EQ(w->angle, 0);
  Frames(1);
  Tap(n);
  EXPECT_EQ(clicks, 0);
  UIManager::ClosePanel<WaitingPanel>(L::Top);
  // The same tap now gets through, which shows that the blocker, and not a badly built button,
  // swallowed the first one.
  Tap(n);
  EXPECT_EQ(clicks, 1);
}

class Notice : public World {};

TEST_F(Notice, ShowPausesAndCancelResumesThroughItsButton) {
  MakeManager();
  auto* p = UIManager::ShowPanel<NoticePanel>(L::Top);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(PlayerSystem::IsPause);
  ASSERT_NE(p->info, nullptr);
  ASSERT_NE(p->confirm, nullptr);
  ASSERT_NE(p->cancel, nullptr);
  Frames(1);
  Tap(p->GetNode()->Find("CancelButton"));
  EXPECT_TRUE(PlayerSystem::IsPause);  // the press effect delays the action 0.3 s
  // 20 frames are 0.33 s, just past the 0.3 s delay.
  Frames(20);
  EXPECT_FALSE(PlayerSystem::IsPause);
  EXPECT_FALSE(p->GetNode()->ActiveSelf());
  // Cancel resumes the battle without going through either door.
  EXPECT_EQ(calls.Count("door:3") + calls.Count("door:4"), 0);
}

TEST_F(Notice, ConfirmLeavesTheBattleThroughTheDoorOfItsMode) {
  struct Case {
    Define::Battle mode;
    const char* door;
  } cases[] = {{Define::Battle::PVP, "door:3"}, {Define::Battle::PVE, "door:4"}};
  MakeManager();
  for (const auto& c : cases) {
    // The log is shared by both cases, so it is emptied for the count of one to hold in the
    // second.
    calls.log.clear();
    BattleSystem::Battle = c.mode;
    auto* p = UIManager::ShowPanel<NoticePanel>(L::Top);
    Frames(1);
    Tap(p->GetNode()->Find("ConfirmButton"));
    Frames(20);
    EXPECT_FALSE(PlayerSystem::IsPause);
    EXPECT_EQ(calls.Count(c.door), 1) << c.door;
    EXPECT_FALSE(p->GetNode()->ActiveSelf());
  }
}

TEST_F(Notice, ButtonsAreInteractableWhenShownAgainAfterAClose) {
  MakeManager();
  auto* p = UIManager::ShowPanel<NoticePanel>(L::Top);
  Frames(1);
  Tap(p->GetNode()->Find("CancelButton"));
  Frames(20);
  ASSERT_FALSE(p->GetNode()->ActiveSelf());
  // Stands for a button left disabled by earlier use. Since the panel is kept after a close, the
  // next show has to enable its buttons again.
  p->GetNode()->Find("ConfirmButton")->GetComponent<ButtonEffect>()->SetInteractable(false);
  UIManager::ShowPanel<NoticePanel>(L::Top);
  for (const char* b : {"ConfirmButton", "CancelButton"})
    EXPECT_TRUE(p->GetNode()->Find(b)->GetComponent<ButtonEffect>()->Interactable()) << b;
}

class Loading : public World {
 protected:
  // The "Loading" and "Percent" children are made before LoadingPanel is added, because the tests
  // use its `sliderBar` and `percent` right after this returns, with no frame in between. Adding
  // the component first would leave it nothing to find.
  LoadingPanel* MakeBar() {
    MakeManager();
    auto tpl = engine::Node::CreateDetached("unused");
    engine::Node* root = engine::Node::Create("LoadingPanel", canvasNode);
    root->AddComponent<engine::ui::RectTransform>();
    engine::Node* bar = engine::Node::Create("Loading", root);
    bar->AddComponent<engine::ui::RectTransform>();
    bar->AddComponent<engine::ui::Slider>();
    engine::Node* pct = engine::Node::Create("Percent", root);
    pct->AddComponent<engine::ui::RectTransform>();
    pct->AddComponent<engine::ui::Text>();
    return root->AddComponent<LoadingPanel>();
  }
};

// The percentage is cut, not rounded: 0.456 gives 45% and 0.999 gives 99%, so 100% appears only on
// a full bar. Values outside 0 to 1 are clamped, and NaN counts as empty.
TEST_F(Loading, SliderAndPercentText) {
  struct Case {
    float value;
    int type;
    const char* text;
    float slider;
  } cases[] = {
      {0.456f, 0, "45%", 0.456f},
      {0.0f, 0, "0%", 0.0f},
      {0.999f, 1, "99%", 0.999f},
      {1.0f, 0, "100%", 1.0f},
      {1.7f, 0, "100%", 1.0f},
      {-0.2f, 0, "0%", 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0, "0%", 0.0f},
  };
  LoadingPanel* bar = MakeBar();
  for (const auto& c : cases) {
    bar->SetSliderBar(c.value, c.type);
    EXPECT_EQ(bar->percent->GetText(), c.text) << c.value;
    EXPECT_FLOAT_EQ(bar->sliderBar->Value(), c.slider) << c.value;
  }
  // Twice the half second that completion waits. A full bar of type 0 does not open the login, nor
  // does type 1 at 0.999; it takes both together.
  Frames(60);
  EXPECT_EQ(calls.Count("login"), 0);
}

TEST_F(Loading, CompletionOpensTheLoginHalfASecondLater) {
  LoadingPanel* bar = MakeBar();
  Frames(1);
  bar->SetSliderBar(1, 1);
  EXPECT_EQ(bar->percent->GetText(), "100%");
  Frames(27);  // 0.45 s
  EXPECT_EQ(calls.Count("login"), 0);
  // 31 frames in all, or 0.52 s, so the login opens between 0.45 s and here.
  Frames(4);
  EXPECT_EQ(calls.Count("login"), 1);
  EXPECT_EQ(bar->percent->GetText(), "");
  EXPECT_FALSE(bar->sliderBar->GetNode()->ActiveSelf());
}

TEST_F(Loading, TheBarShowsOnlyOnTheFirstStartOfTheProcess) {
  struct Case {
    bool loaded;
    bool shown;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    PlayerSystem::IsLoadAssetBundles = c.loaded;
    LoadingPanel* bar = MakeBar();
    EXPECT_EQ(LoadingPanel::Instance, bar);
    // The panel puts itself behind this callback as it is created, so the loader can report
    // progress without knowing the panel. The text follows even in the case where the bar is then
    // hidden.
    ASSERT_TRUE(AssetLoader::LoadingBar);
    AssetLoader::LoadingBar(0.25f, 0);  // what the content loader writes
    EXPECT_EQ(bar->percent->GetText(), "25%");
    Frames(1);
    EXPECT_EQ(bar->sliderBar->GetNode()->ActiveSelf(), c.shown);
    engine::Destroy(canvasNode);
    Frames(1);
    // Destroying the panel clears both the instance and the callback; otherwise the loader would
    // go on writing to a dead panel.
    EXPECT_EQ(LoadingPanel::Instance, nullptr);
    EXPECT_FALSE(AssetLoader::LoadingBar);
  }
}

TEST_F(Loading, PlayerInformationLoadsTheGameOrOpensTheTutorial) {
  int gameLoads = 0;
  e.Scenes().Register(Define::Scene::Game, "Game", [&] { ++gameLoads; });
  LoadingPanel* bar = MakeBar();
  EXPECT_TRUE(PlayerSystem::EventPlayerInfo.HasOwner(bar));
  // It follows the login too, which changes nothing on the bar.
  EXPECT_TRUE(PlayerSystem::EventLogin.HasOwner(bar));
  PlayerSystem::EventLogin.Raise();
  EXPECT_TRUE(calls.log.empty());
  // Step 0 sends the player to the tutorial and must not load the game; step 5 loads it.
  PlayerData::GuideStep = 0;
  PlayerSystem::EventPlayerInfo.Raise();
  EXPECT_EQ(calls.Count("guide:0"), 1);
  Frames(1);
  EXPECT_EQ(gameLoads, 0);
  PlayerData::GuideStep = 5;
  PlayerSystem::EventPlayerInfo.Raise();
  // Two requests for the same scene before the next frame end in a single load.
  engine::LoadScene(Define::Scene::Game);  // the login screen asks too, in the same reply
  Frames(1);
  EXPECT_EQ(gameLoads, 1);
  Frames(1);
  EXPECT_FALSE(PlayerSystem::EventPlayerInfo.HasOwner(bar));  // the start scene died with the load and unsubscribed
  EXPECT_FALSE(PlayerSystem::EventLogin.HasOwner(bar));
}

TEST_F(Popups, RoleTipsOkButtonHidesThePanel) {
  MakeManager();
  auto* panel = UIManager::ShowPanel<RoleTipsPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetNode()->Parent(), UIManager::Current->UI);
  engine::Node* ok = panel->GetNode()->Find("OKButton");
  ASSERT_NE(ok, nullptr);
  Frames(1);
  // Unlike the notice's buttons, this one acts without a delay, so the panel is hidden with no
  // frames stepped.
  Tap(ok);
  EXPECT_FALSE(panel->GetNode()->ActiveSelf());
  // Shown again it is the same panel, and its button still works.
  EXPECT_EQ(UIManager::ShowPanel<RoleTipsPanel>(), panel);
  EXPECT_TRUE(panel->GetNode()->ActiveSelf());
  Frames(1);
  Tap(ok);
  EXPECT_FALSE(panel->GetNode()->ActiveSelf());
}

TEST_F(Popups, RoleTipsWithoutItsTemplateOrButton) {
  std::vector<std::string> errors;
  // The sink writes to the local `errors`, so it is removed at the end of the test, before that
  // vector goes away.
  engine::log::SetSink([&](engine::log::Level, std::string_view line) { errors.emplace_back(line); });
  Global::IsShowLog = true;
  const std::string path = AssetLoader::GetUIPath("RoleTipsPanel");
  // The cache is static and outlives the test. The real template is kept here and put back at the
  // end, so that later tests find it.
  const AssetPtr real = AssetLoader::GetUIAsset(path);
  ASSERT_NE(real, nullptr) << "the build packs the template";

  // No package: no panel, and the manager says why.
  AssetLoader::UICacheAssets.erase(path);
  MakeManager();
  EXPECT_EQ(UIManager::ShowPanel<RoleTipsPanel>(), nullptr);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "CreateUI failed: RoleTipsPanel"), errors.end());

  // A template without the button: the panel shows, says what is missing, and stays usable.
  AssetLoader::UICacheAssets[path] = engine::content::Asset::Make(
      "RoleTipsPanel", engine::content::AssetKind::Template, engine::Node::CreateDetached("RoleTipsPanel"));
  auto* panel = UIManager::ShowPanel<RoleTipsPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "RoleTipsPanel: no OKButton"), errors.end());
  // There is no button to tap, so the handler is called directly.
  panel->OnOKClick();
  EXPECT_FALSE(panel->GetNode()->ActiveSelf());
  AssetLoader::UICacheAssets[path] = real;
  engine::log::SetSink(nullptr);
}

}  // namespace
