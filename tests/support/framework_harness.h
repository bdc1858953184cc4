#pragma once
// A headless engine with pointer input, UI events and tweens running at a fixed step, the real
// scene sources, the UI packages of the build's content output preloaded as the client does, and
// the seams to neighbouring systems recorded instead of filled. Doors the player hub is asked to
// close are recorded too ("door:N").
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/input/pointer.h"
#include "engine/physics/box_collider2d.h"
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
#include "engine/platform/paths.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_path.h"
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
  engine::physics::RegisterComponents();  // the battle models carry bodies and colliders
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
    ui = std::make_unique<engine::ui::UiRuntime>(e, MakeRenderer());
    e.SetFixedStep(1.0 / 60.0);
    PreloadUI();
    FillHooks();
  }

  // The UI packages of the build's content output, read as the content update reads them: that
  // output is the packaged copy and its list the remote list too, and AssetLoader::PreLoadUIAsset
  // loads each ".ui" package into the cache. Packages already cached are kept. The loader's
  // object and the lists go again; only the cache stays, as after a real start-up.
  void PreloadUI() {
    const std::filesystem::path out = std::filesystem::path(RAMPARTS_BINARY_DIR) / "content" / "out";
    std::ifstream in(out / "res" / "fileinfo.xml", std::ios::binary);
    ASSERT_TRUE(in) << "build the content first";
    std::stringstream text;
    text << in.rdbuf();
    auto list = std::make_shared<XmlResourceList>();
    ASSERT_TRUE(list->ReadFromXml(text.str()));
    const auto packaged = engine::platform::PackagedDataPath();
    engine::platform::SetPackagedDataPath(out);
    AssetLoader::Init();
    AssetLoader::BuiltinResourceList = list;
    AssetLoader::RemoteResourceList = list;
    AssetLoader::UIAssetList items;
    for (const auto& item : list->FindItem(ContentPath::kUI)) items.emplace_back(item.Path, item);
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(AssetLoader::PreLoadUIAsset(items));
    for (int i = 0; i < 600 && h.IsRunning(); ++i) e.StepFrames(1);
    ASSERT_FALSE(h.IsRunning()) << "UI preload did not end";
    engine::Destroy(AssetLoader::Instance->GetNode());
    e.StepFrames(1);
    AssetLoader::Instance = nullptr;
    AssetLoader::BuiltinResourceList.reset();
    AssetLoader::RemoteResourceList.reset();
    AssetLoader::currentLoadSize = 0;
    engine::platform::SetPackagedDataPath(packaged);
    ASSERT_NE(AssetLoader::GetUIAsset(AssetLoader::GetUIPath("TipPanel")), nullptr);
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
