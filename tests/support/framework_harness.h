#pragma once
// A headless engine with pointer input, UI events and tweens running at a fixed step, the real
// content sources, and the seams to neighbouring systems recorded instead of filled. Doors the
// player hub is asked to close are recorded too ("door:N").
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/input/pointer.h"
#include "engine/testing/driver.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/content/content_source.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/startup/scenes.h"
#include "framework/ui/ui_manager.h"
#include "battle/hubs/battle_system.h"
#include "player/player_system.h"
#include "support/game_settings.h"

namespace fwtest {

inline void RegisterUiTypes() {
  engine::ui::RegisterComponents();
  RegisterFrameworkComponents();
}

// What the seams were asked to do.
struct Calls {
  std::vector<std::string> log;
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& l : log) n += l == what;
    return n;
  }
};

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiTypes();
    testsupport::UseGameSettings();
    ContentSourceFolder() = RAMPARTS_SOURCE_DIR "/content";
    ForgetUITemplates();
    ui = std::make_unique<engine::ui::UiRuntime>(e, MakeRenderer());
    e.SetFixedStep(1.0 / 60.0);
    FillHooks();
  }
  virtual std::unique_ptr<engine::render::Renderer> MakeRenderer() {
    return std::make_unique<engine::render::NullRenderer>(1280, 720);
  }

  void TearDown() override {
    engine::tween::KillAll();
    Hooks::AttachVersionCheck = nullptr;
    Hooks::ShowLoginPanel = nullptr;
    Hooks::ShowGuidePanel = nullptr;
    Hooks::ShowGamePanel = nullptr;
    Hooks::ShowBattlePanel = nullptr;
    Hooks::TouchDeviceBridge = nullptr;
    Hooks::PlayMusic = nullptr;
    Hooks::PlaySound = nullptr;
    PlayerSystem::EventCloseDoor.UnsubscribeOwner(this);
    PlayerSystem::IsPause = false;
    PlayerData::GuideStep = 0;
    BattleSystem::Battle = Define::Battle::PVE;
    Global::LoginType = Define::LoginType::None;
    Global::IsShowLog = false;
    PlayerSystem::IsLoadAssetBundles = false;
  }

  void FillHooks() {
    Hooks::AttachVersionCheck = [this](engine::Node& n) { calls.log.push_back("version-check:" + n.Name()); };
    Hooks::ShowLoginPanel = [this] { calls.log.push_back("login"); };
    Hooks::ShowGuidePanel = [this](Define::GuideType g) {
      calls.log.push_back("guide:" + std::to_string(static_cast<int>(g)));
    };
    Hooks::ShowGamePanel = [this] { calls.log.push_back("game-panel"); };
    Hooks::ShowBattlePanel = [this] { calls.log.push_back("battle-panel"); };
    Hooks::TouchDeviceBridge = [this] { calls.log.push_back("device-bridge"); };
    Hooks::PlayMusic = [this](const std::string& m) { calls.log.push_back("music:" + m); };
    Hooks::PlaySound = [this](const std::string& s) { calls.log.push_back("sound:" + s); };
    PlayerSystem::EventCloseDoor.Subscribe(this, [this](Define::Door d) {
      calls.log.push_back("door:" + std::to_string(static_cast<int>(d)));
    });
  }

  // A scene root canvas with a panel manager.
  UIManager* MakeManager() {
    canvasNode = engine::Node::Create("Canvas");
    canvasNode->AddComponent<engine::ui::RectTransform>();
    canvasNode->AddComponent<engine::ui::Canvas>();
    return canvasNode->AddComponent<UIManager>();
  }

  void Frames(int n) { e.StepFrames(n); }

  // Presses and releases the pointer over the centre of `node` through the test driver and the
  // real event system, one frame each.
  void Tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(Driver().Click(node->Path())) << Driver().LastError();
  }
  engine::testkit::Driver& Driver() {
    if (!driver) driver = std::make_unique<engine::testkit::Driver>(e, ui.get());
    return *driver;
  }

  engine::Engine e;
  std::unique_ptr<engine::ui::UiRuntime> ui;
  std::unique_ptr<engine::testkit::Driver> driver;
  Calls calls;
  engine::Node* canvasNode = nullptr;
};

}  // namespace fwtest
