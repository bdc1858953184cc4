/*
 * Loads the start and game scenes with recording hooks in place of the version check, login, music
 * and panels, and checks which hooks run and in what order. A test sets the login type and start
 * options first, loads a scene, then reads the hook log and the scene's objects. A first start
 * copies the server profile and goes to the version check; a rejected session or a log-out goes
 * straight to the login. Two tests leave the scenes aside and drive the content updater on a node
 * of its own. Options, profiles, engine settings and the log sink are shared by the whole process,
 * so whatever a test changes has to be put back.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/render/sdl_renderer.h"
#include "framework/startup/asset_updater.h"
#include "framework/startup/game_scenes_manager.h"
#include "framework/popups/loading_panel.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/startup/start_game.h"
#include "framework/startup/start_options.h"
#include "framework/popups/tip_panel.h"
#include "player/server_time.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;
using L = Define::UILayer;

// Keeps the process-wide start options and server profiles from leaking between tests: the options
// are copied in SetUp and written back in TearDown, and the profiles are reset at both ends.
class StartUp : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    RuntimeSetting::ResetProfiles();
    saved = StartOptions::Current();
    // The scenes have to be registered before a test can load one by its name.
    RegisterScenes(e);
  }
  void TearDown() override {
    StartOptions::Current() = saved;
    RuntimeSetting::ResetProfiles();
    World::TearDown();
  }
  void LoadStart() {
    e.Scenes().Load(Define::Scene::Login);
    // The frame lets the loaded scene run its start code, so callers can check the results
    // straight away.
    Frames(1);
  }
  // The persistent server clock, made by the start scene's entry in every case.
  int Clocks() {
    int n = 0;
    for (const auto& r : e.PersistentRoots())
      if (r->IsAlive() && r->Name() == "GlobelScriptObject" && r->GetComponent<ServerTime>()) ++n;
    return n;
  }
  StartOptions saved;
};

TEST_F(StartUp, FirstStartCopiesTheChosenProfileSetsTheLogAndHandsOverToTheVersionCheck) {
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file.
  auto file = std::filesystem::temp_directory_path() / ("ramparts_profiles_" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LoadProfiles reads it.
  std::ofstream(file) << R"({"DebugOnline": {"address": "127.0.0.9", "tcpPort": 9931}})";
  ASSERT_TRUE(RuntimeSetting::LoadProfiles(file));
  std::filesystem::remove(file);
  StartOptions::Current().server = Define::Server::DebugOnline;
  StartOptions::Current().showLog = true;
  // A value other than the expected 60, so the check below proves that the scene sets the rate
  // itself.
  engine::Time::SetTargetFrameRate(30);
  LoadStart();
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "127.0.0.9");
  EXPECT_EQ(RuntimeSetting::TcpGameServerPort, 9931);
  // The profile names only an address and a TCP port. The HTTP port 9402 keeps its default while
  // the address inside both URLs follows the profile.
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://127.0.0.9:9402");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "http://127.0.0.9:9402/gameres");
  EXPECT_TRUE(Global::IsShowLog);
  // Comparing the whole log also proves that the login was not shown: that is left to the version
  // check.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"version-check:Canvas", "device-bridge"}));
  EXPECT_EQ(Clocks(), 1);
  ASSERT_NE(StartGame::Instance, nullptr);
  ASSERT_NE(LoadingPanel::Instance, nullptr);
  EXPECT_TRUE(LoadingPanel::Instance->sliderBar->GetNode()->ActiveInHierarchy());
  engine::Node* prompt = StartGame::Instance->GetNode()->Find("UpdatePanel");
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->ActiveSelf());
}

// The platform the engine reports (the game's settings say the phone's) picks the content folder.
TEST_F(StartUp, ThePlatformNamePicksTheContentFolder) {
  EXPECT_EQ(engine::platform::Name(), "Android");
  std::vector<std::string> lines;
  engine::log::SetSink([&](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
  Global::IsShowLog = true;
  RuntimeSetting::RemoteResourceServer = "http://127.0.0.1:9402/gameres";
  auto* updater = engine::Node::Create("Updater")->AddComponent<AssetUpdater>();
  // LinuxPlayer is accepted while Linux is refused, so the whole name has to match and not just
  // its beginning. An empty address marks a platform without content.
  const std::pair<const char*, const char*> cases[] = {
      {"Android", "http://127.0.0.1:9402/gameres/android/"},
      {"WindowsPlayer", "http://127.0.0.1:9402/gameres/android/"},
      {"LinuxPlayer", "http://127.0.0.1:9402/gameres/android/"},
      {"IPhonePlayer", "http://127.0.0.1:9402/gameres/ios/"},
      {"Linux", ""},
  };
  for (const auto& [platform, uri] : cases) {
    SCOPED_TRACE(platform);
    engine::EngineSettings settings = GameEngineSettings();
    settings.platform_name = platform;
    engine::Configure(settings);
    // Cleared for each case, so an address left by the previous one cannot pass for this one's
    // result. The refused platform must leave it empty.
    RuntimeSetting::RemoteResourceUri.clear();
    lines.clear();
    EXPECT_EQ(updater->SelectUri(), *uri != 0);
    EXPECT_EQ(RuntimeSetting::RemoteResourceUri, uri);
    if (!*uri) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), "Unsupport Platform:Linux"), lines.end());
    }
  }
  // The sink writes into the local `lines`, so it is removed before that goes out of scope.
  engine::log::SetSink(nullptr);
  testsupport::UseGameSettings();
}

// After its first wait the updater writes, beside the folders, the quality its renderer draws
// with: the level, the anti-aliasing and the vertical sync, which an offscreen target never has.
TEST_F(StartUp, TheUpdaterWritesTheRenderersQualityLevelAntiAliasingAndVsync) {
  struct Case {
    int level;
    // Left unset, the quality level decides: level 2 gives best (2) and level 0 gives none (0).
    std::optional<int> antiAliasing;
    std::optional<bool> vsync;
    bool offscreen;
    std::vector<std::string> lines;
  };
  // The third case asks for vertical sync and still gets "off", because its target is offscreen.
  // The fourth is out of range on purpose: level 7 and anti-aliasing 5 are both held at their
  // highest value, 2.
  const Case cases[] = {
      {2, {}, {}, true, {"quality level: High (2)", "anti-aliasing: best (2)", "vertical sync: off"}},
      {0, {}, {}, true, {"quality level: Low (0)", "anti-aliasing: none (0)", "vertical sync: off"}},
      {1, 0, true, true, {"quality level: Medium (1)", "anti-aliasing: none (0)", "vertical sync: off"}},
      {7, 5, true, false, {"quality level: High (2)", "anti-aliasing: best (2)", "vertical sync: off"}},
  };
  std::vector<std::string> lines;
  engine::log::SetSink([&](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
  for (const Case& c : cases) {
    for (bool showLog : {true, false}) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << (showLog ? ", log on" : ", log off"));
      engine::EngineSettings settings = GameEngineSettings();
      settings.platform_name = "Linux";  // no content for it: start-up stops right after the lines
      settings.render.quality_level = c.level;
      settings.render.anti_aliasing = c.antiAliasing;
      settings.render.vsync = c.vsync;
      // The settings go in before the renderer is built, so that it starts with the level,
      // anti-aliasing and sync of this case.
      engine::Configure(settings);
      ui.reset();
      std::unique_ptr<engine::render::Renderer> target;
      if (c.offscreen) target = engine::render::SdlRenderer::CreateOffscreen(64, 64);
      // Serves the case that wants no offscreen target, and also steps in where one cannot be
      // created. The expected lines are the same either way.
      if (!target) target = std::make_unique<engine::render::NullRenderer>(64, 64);
      ui = std::make_unique<engine::ui::UiRuntime>(e, std::move(target));
      Global::IsShowLog = showLog;
      lines.clear();
      auto* updater = engine::Node::Create("Updater")->AddComponent<AssetUpdater>();
      Frames(70);  // past the first wait of 1 s
      const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
      // With the log off this is what gives the checks below their meaning: it proves the updater
      // got as far as writing, so the missing quality lines were held back and not merely late.
      ASSERT_NE(at("Linux"), lines.end()) << "the updater wrote the platform, which is always written";
      for (const std::string& line : c.lines) {
        if (!showLog) {
          EXPECT_EQ(at(line), lines.end()) << "diagnostics only: silent without the log";
          continue;
        }
        ASSERT_NE(at(line), lines.end()) << line;
        // Both iterators point into the same vector, so the comparison is one of position: the
        // cache path is written before the quality lines. A missing cache line would give end()
        // and fail here.
        EXPECT_LT(at("temporary cache: " + engine::platform::TemporaryCachePath().string()), at(line));
        EXPECT_LT(at(line), at("Unsupport Platform:Linux"));
      }
      // Each round has to begin like a first start, so the updater, the asset loader it may have
      // left and the static resource list are all removed, with a frame in between for the
      // destruction to take effect.
      engine::Destroy(updater->GetNode());
      if (AssetLoader::Instance) engine::Destroy(AssetLoader::Instance->GetNode());
      Frames(1);
      AssetLoader::BuiltinResourceList.reset();
    }
  }
  engine::log::SetSink(nullptr);
  testsupport::UseGameSettings();
}

// The panel manager must come from the scene itself and not from the version check, and an empty
// hook is skipped without stopping the rest of the entry.
TEST_F(StartUp, WithoutAVersionCheckTheStartSceneStillHasAPanelManager) {
  Hooks::AttachVersionCheck = nullptr;
  LoadStart();
  EXPECT_NE(UIManager::Current, nullptr);
  EXPECT_EQ(Clocks(), 1);
}

TEST_F(StartUp, InvalidSessionShowsTheLoginAndTheToastWhichClosesItselfOnTop) {
  Global::LoginType = Define::LoginType::RepetitionLogin;
  LoadStart();
  EXPECT_EQ(calls.Count("version-check:Canvas"), 0);
  EXPECT_EQ(calls.Count("login"), 1);
  ASSERT_NE(UIManager::Current, nullptr);
  auto* tip = UIManager::Current->Top->FindChild("TipPanel");
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->ActiveSelf());
  // Long enough to outlast the toast. It is hidden and not destroyed, which is why `tip` can still
  // be read afterwards.
  Frames(160);
  EXPECT_FALSE(tip->ActiveSelf());
  // The toast belongs to the Top layer, so none may turn up in the UI layer.
  EXPECT_EQ(UIManager::Current->UI->FindChild("TipPanel"), nullptr);
  EXPECT_EQ(Clocks(), 1);
  EXPECT_EQ(calls.Count("device-bridge"), 1);
}

TEST_F(StartUp, LogOutShowsTheLoginAtOnceWithoutUpdateSteps) {
  Global::LoginType = Define::LoginType::BackToLogin;
  RuntimeSetting::HttpGameServer = "http://127.0.0.1:5555";  // what the first start chose
  // A different server from the one in use. If the return copied the profile again, the address
  // ending in 5555 would be replaced and the check below would fail.
  StartOptions::Current().server = Define::Server::ReleaseOnline;
  LoadStart();
  EXPECT_EQ(calls.log, (std::vector<std::string>{"login", "device-bridge"}));
  EXPECT_EQ(Clocks(), 1);
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://127.0.0.1:5555");
  EXPECT_NE(UIManager::Current, nullptr);
  // The toast is what tells a rejected session from a plain log-out; otherwise both lead to the
  // login.
  EXPECT_EQ(UIManager::Current->Top->FindChild("TipPanel"), nullptr);
}

TEST_F(StartUp, AfterALogOutTheStartSceneShowsNoLoadingBar) {
  // Set by hand because no updater runs in this test; the loading panel goes by this flag when it
  // decides whether to show its bar.
  PlayerSystem::IsLoadAssetBundles = true;  // the first start's content update has run
  Global::LoginType = Define::LoginType::BackToLogin;
  LoadStart();
  Frames(1);
  ASSERT_NE(LoadingPanel::Instance, nullptr);
  EXPECT_FALSE(LoadingPanel::Instance->sliderBar->GetNode()->ActiveSelf());
  EXPECT_EQ(LoadingPanel::Instance->percent->GetText(), "");
  EXPECT_EQ(calls.Count("login"), 1);
}

TEST_F(StartUp, ALogSwitchedOffAtTheFirstStartStaysOffAfterAReturn) {
  StartOptions::Current().showLog = false;
  LoadStart();
  Global::LoginType = Define::LoginType::BackToLogin;
  // Turned on only after the first start took "off". The return must not read the option again, so
  // the log stays silent.
  StartOptions::Current().showLog = true;
  LoadStart();
  Frames(1);
  EXPECT_FALSE(Global::IsShowLog);
  EXPECT_EQ(Clocks(), 1);  // one clock for the process, kept across the return
  // Captures only the one call, so that output from loading the scenes cannot disturb the
  // comparison.
  testing::internal::CaptureStdout();
  MDebug::Log("hidden");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StartUp, GameSceneStartsTheMusicAndShowsTheHudThenTheWorldPanel) {
  e.Scenes().Load(Define::Scene::Game);
  Frames(1);
  ASSERT_NE(GameScenesManager::Instance, nullptr);
  EXPECT_NE(GameScenesManager::Instance->canvas, nullptr);
  EXPECT_NE(UIManager::Current, nullptr);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"music:backmusic", "game-panel", "battle-panel"}));
  e.Scenes().Load(Define::Scene::Login);
  Frames(1);
  // Leaving the game scene clears the instance, so later code does not find a manager whose scene
  // is gone.
  EXPECT_EQ(GameScenesManager::Instance, nullptr);
}

TEST_F(StartUp, EveryBranchRunsWithNoNeighbourFilledIn) {
  Hooks::AttachVersionCheck = nullptr;
  Hooks::ShowLoginPanel = nullptr;
  Hooks::TouchDeviceBridge = nullptr;
  Hooks::PlayMusic = nullptr;
  Hooks::ShowGamePanel = nullptr;
  Hooks::ShowBattlePanel = nullptr;
  // The three types between them take every branch of the start scene's entry, each meeting its
  // own empty hook. The game scene below does the same for the music and its two panels.
  for (auto type : {Define::LoginType::None, Define::LoginType::RepetitionLogin, Define::LoginType::BackToLogin}) {
    Global::LoginType = type;
    LoadStart();
    Frames(2);
    EXPECT_NE(UIManager::Current, nullptr);
  }
  e.Scenes().Load(Define::Scene::Game);
  Frames(2);
  EXPECT_NE(GameScenesManager::Instance, nullptr);
}

}  // namespace
