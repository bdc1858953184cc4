// The tutorial overlay against the local server: the intro's typewriter and its saved step, the
// dialogs' taps, the spotlight's single pass-through, a spotlight without a target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/button_effect.h"
#include "player/records/player_data.h"
#include "screens/guide/guide.h"
#include "screens/guide/guide_hooks.h"
#include "screens/guide/guide_panel.h"
#include "support/screen_fixture.h"

namespace {

constexpr const char* kPanel = "Canvas/Top/GuidePanel";

class GuideScreen : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    InstallGuideHooks();
  }
  void TearDown() override {
    Hooks::ShowGuidePanel = nullptr;
    Hooks::ShowGuidePanelAt = nullptr;
    Hooks::CloseGuidePanel = nullptr;
    ScreenWorld::TearDown();
  }
  GuidePanel* Panel() {
    engine::Node* n = Drive().Find(kPanel);
    return n ? n->GetComponent<GuidePanel>() : nullptr;
  }
  bool Shown() {
    engine::Node* n = Drive().Find(kPanel);
    return n && n->ActiveInHierarchy();
  }
  int StoredStep(const char* column) {
    const int64_t id = AccountId(account);  // outside the read: the store's lock is not reentrant
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, std::string("SELECT ") + column + " FROM accounts WHERE id = ?");
      s.Bind(1, id);
      return s.Step() ? s.Int(0) : int64_t{-1};
    }));
  }
  // A light full-screen backdrop on the UI layer, so that the dim layer and its hole show.
  void MakeBackdrop() {
    engine::Node* n = engine::Node::Create("Backdrop", UIManager::Current->LayerRoot(Define::UILayer::UI));
    n->AddComponent<engine::ui::RectTransform>()->StretchToFill();
    auto* img = n->AddComponent<engine::ui::Image>();
    img->SetColor(engine::Color::FromBytes(200, 220, 240));
    img->SetRaycastTarget(false);
  }
  // Whether the pixel at screen point `p` (y up, as the event system has it) is `rgb`, give or take
  // the blend's rounding.
  bool PixelIs(engine::Vec2 p, std::uint32_t rgb) {
    const std::uint32_t got = Renderer().ReadPixel(static_cast<int>(p.x), 720 - static_cast<int>(p.y)) >> 8;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
      if (std::abs(a - b) > 2) {
        ADD_FAILURE() << std::hex << "pixel at " << std::dec << p.x << "," << p.y << " is " << std::hex << got
                      << ", not " << rgb;
        return false;
      }
    }
    return true;
  }
  // A 240 x 90 button on the UI layer at `pos` (from the canvas centre), counting its presses.
  engine::Node* MakeButton(const char* name, engine::Vec2 pos) {
    engine::Node* n = engine::Node::Create(name, UIManager::Current->LayerRoot(Define::UILayer::UI));
    auto* rt = n->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta({240, 90});
    rt->SetAnchoredPosition(pos);
    n->AddComponent<engine::ui::Image>()->SetColor(engine::Color::FromBytes(78, 122, 58));
    // A label that catches the pointer, as texts do by default.
    engine::Node* label = engine::Node::Create("Text", n);
    label->AddComponent<engine::ui::RectTransform>()->StretchToFill();
    label->AddComponent<engine::ui::Text>()->SetText("出征");
    n->AddComponent<ButtonEffect>()->AddListener([this] { ++presses; }, false);
    return n;
  }
  int presses = 0;
};

TEST(GuideText, CountsCharactersNotBytes) {
  const std::string s = "欢迎来到a王国！";
  EXPECT_EQ(GuidePanel::Utf8Length(s), 8);
  EXPECT_EQ(GuidePanel::Utf8Prefix(s, 2), "欢迎");
  EXPECT_EQ(GuidePanel::Utf8Prefix(s, 5), "欢迎来到a");
  EXPECT_EQ(GuidePanel::Utf8Prefix(s, 99), s);
  EXPECT_EQ(GuidePanel::Utf8Prefix("", 3), "");
}

TEST_F(GuideScreen, TheIntroTypesThreePagesByCharacterAndSavesStepOne) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_EQ(PlayerData::GuideStep, 0);
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  GuidePanel* p = Panel();
  ASSERT_NE(p, nullptr);
  const std::string page = Global::LanguageText(98);
  ASSERT_GT(GuidePanel::Utf8Length(page), 3);
  // One character every 0.1 s: after about 0.35 s three are shown, whole code points.
  Drive().StepSeconds(0.35);
  const std::string shown = Drive().TextOf(std::string(kPanel) + "/Text");
  EXPECT_EQ(shown, GuidePanel::Utf8Prefix(page, 3));
  EXPECT_FALSE(SavePng("guide_intro").empty());
  // All three pages typed and faded, then step 1 goes to the server.
  ASSERT_TRUE(RunUntil([this] { return Received(59) >= 1; }, 120));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(p->step, 2);
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::EmbattleTower);
  EXPECT_EQ(StoredStep("guide_step"), 1);
  EXPECT_EQ(Received(59), 1);
}

// The login screen and the loading bar both answer one player information with the intro.
TEST_F(GuideScreen, ASecondIntroCallForTheSameReplyKeepsThePagesRunning) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  Drive().StepSeconds(0.35);
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  Drive().StepSeconds(0.2);
  const std::string page = Global::LanguageText(98);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/Text"), GuidePanel::Utf8Prefix(page, 5));
  EXPECT_TRUE(LogHas("the intro runs already"));
  ASSERT_TRUE(RunUntil([this] { return Received(59) >= 1; }, 120));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(59), 1);
  EXPECT_EQ(StoredStep("guide_step"), 1);
}

TEST_F(GuideScreen, TheCollectDialogNeedsOneTapAndTheMainBaseDialogTwo) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  PlayerData::GuideStep = Define::GuideStep::CollectYieldDialog;
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/DialogButton/Text"), Global::LanguageText(102));
  EXPECT_FALSE(SavePng("guide_dialog").empty());
  Tap(std::string(kPanel) + "/DialogButton");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(StoredStep("guide_step"), Define::GuideStep::CollectGoldYield);

  PlayerData::GuideStep = Define::GuideStep::LevelupMainBaseDialog;
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/DialogButton/Text"), Global::LanguageText(103));
  Tap(std::string(kPanel) + "/DialogButton");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/DialogButton/Text"), Global::LanguageText(104));
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::LevelupMainBaseDialog);
  Tap(std::string(kPanel) + "/DialogButton");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(StoredStep("guide_step"), Define::GuideStep::LevelupMainBase);
}

TEST_F(GuideScreen, OneTapOnTheLitButtonPressesItOnceAndATapElsewhereDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  MakeBackdrop();
  engine::Node* lit = MakeButton("Lit", {-300, -150});
  engine::Node* other = MakeButton("Other", {300, -150});
  int otherPresses = 0;
  other->GetComponent<ButtonEffect>()->AddListener([&] { ++otherPresses; }, false);
  Frames(1);
  PlayerData::GuideStep = Define::GuideStep::EmbattleTower;
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, lit);
  GuidePanel* p = Panel();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->spotlight);
  ASSERT_NE(p->permeate, nullptr);
  EXPECT_EQ(p->permeate->target.Get(), lit);
  // The hole opens wide and closes onto the button within about a second.
  const float wide = p->guide->current;
  Drive().StepSeconds(1.5);
  EXPECT_GT(wide, 600.0f);
  EXPECT_NEAR(p->guide->current, p->guide->diameter, 3.0f);
  EXPECT_FALSE(SavePng("guide_spotlight_button").empty());
  // The hole shows the lit button in its own colour; the other button and the backdrop are dimmed
  // to half; the backdrop just beside the hole is lit too.
  const engine::Vec2 litAt = Drive().ScreenPointOf(*lit);
  const engine::Vec2 otherAt = Drive().ScreenPointOf(*other);
  EXPECT_TRUE(PixelIs(litAt + engine::Vec2(60, -30), 0x4E7A3Au));
  EXPECT_TRUE(PixelIs(otherAt + engine::Vec2(60, -30), 0x273D1Du));
  EXPECT_TRUE(PixelIs({640, 660}, 0x646E78u));
  EXPECT_TRUE(PixelIs(litAt + engine::Vec2(0, -60), 0xC8DCF0u));

  // Tapped outside the hole: on the other button, on empty screen.
  Tap("Canvas/UI/Other");
  Drive().ClickAt({100, 650});
  Frames(2);
  EXPECT_EQ(otherPresses, 0);
  EXPECT_EQ(presses, 0);
  // On the lit button's label (texts catch the pointer): one press.
  Tap("Canvas/UI/Lit/Text");
  Frames(2);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(otherPresses, 0);
  EXPECT_TRUE(Shown());
}

TEST_F(GuideScreen, ASpotlightWithoutATargetShowsNoneAndLogs) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  engine::Node* under = MakeButton("Under", {0, 0});
  Frames(1);
  PlayerData::GuideStep = Define::GuideStep::WaveStart;
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, nullptr);
  GuidePanel* p = Panel();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->spotlight);
  EXPECT_TRUE(LogHas("without a target"));
  EXPECT_EQ(p->mask->GetMaterial(), nullptr);
  EXPECT_FLOAT_EQ(p->mask->GetColor().a, 0.0f);
  (void)under;
}

TEST_F(GuideScreen, TheMonsterTowerDialogMovesToTheTrainStepAndRaisesItsEvent) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  PlayerData::MonsterTowerGuideStep = Define::MonsterTowerGuideStep::Dialog;
  int raised = 0;
  PlayerSystem::EventMonsterTowerGuide.Subscribe(this, [&] { ++raised; });
  Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::MonsterTowerGuide);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/DialogButton/Text"), Global::LanguageText(105));
  Tap(std::string(kPanel) + "/DialogButton");
  Frames(2);
  PlayerSystem::EventMonsterTowerGuide.UnsubscribeOwner(this);
  EXPECT_EQ(PlayerData::MonsterTowerGuideStep, Define::MonsterTowerGuideStep::TrainMonster);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(PlayerData::GuideType, Define::GuideType::MonsterTowerGuide);
}

// The step-1 event outside the start scene must not reload the game scene.
TEST_F(GuideScreen, TheStepOneEventLoadsTheGameOnlyFromTheStartScene) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  PlayerData::GuideStep = Define::GuideStep::EmbattleTower;
  engine::Node* lit = MakeButton("Lit", {0, 0});
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, lit);
  const int before = e->Scenes().ActiveIndex();
  ASSERT_NE(before, Define::Scene::Login);
  PlayerSystem::OnRefreshGuideStep();
  EXPECT_FALSE(e->Scenes().LoadPending());
}

}  // namespace
