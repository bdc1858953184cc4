#pragma once
// The client headless against the local resource server on loopback, from an empty
// persistent-data folder, over a copy of the build's real content output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_settings.h"
#include "support/loopback_server.h"
#include "data/tables/global_config.h"
#include "engine/content/digest.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/platform/paths.h"
#include "engine/platform/platform.h"
#include "framework/content/asset_loader.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/testing/driver.h"
#include "engine/ui/ui_runtime.h"
#include "framework/startup/asset_updater.h"
#include "framework/content/content_source.h"
#include "framework/core/hooks.h"
#include "framework/startup/scenes.h"
#include "framework/startup/start_game.h"
#include "framework/startup/start_options.h"
#include "framework/startup/update_hooks.h"
#include "framework/core/global.h"
#include "framework/core/runtime_setting.h"
#include "framework/services/sound_manager.h"
#include "player/player_system.h"
#include "resource_server.h"

namespace fs = std::filesystem;

namespace updatetest {

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class ContentUpdate : public ::testing::Test {
 public:
  static constexpr const char* kModel = "res/models/bullet.model";
  static constexpr const char* kEffect = "res/effects/bomb.effect";

  void SetUp() override {
    const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content" / "out";
    ASSERT_TRUE(fs::is_regular_file(out / "res" / "fileinfo.xml")) << "build the content first";
    root = fs::temp_directory_path() / ("ramparts-update-" + std::to_string(std::random_device{}()));
    packaged = root / "packaged";
    persistent = root / "persistent";
    served = root / "served";
    fs::create_directories(root);
    fs::copy(out, packaged, fs::copy_options::recursive);
    fs::copy(out, served, fs::copy_options::recursive);
    fs::create_directories(persistent);
    engine::platform::SetPackagedDataPath(packaged);
    engine::platform::SetPersistentDataPath(persistent);
    testsupport::UseGameSettings();

    devserver::ResourceOptions o;
    o.content = served;
    resources = std::make_unique<devserver::ResourceServer>(o);
    resources->Mount(http.server());
    http.Start();

    // The packages' templates name these.
    engine::ui::RegisterComponents();
    engine::physics::RegisterComponents();  // the battle models carry bodies and colliders
    RegisterFrameworkComponents();
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level level, std::string_view line) {
      logs.emplace_back(line);
      if (level == engine::log::Level::Error) errors.emplace_back(line);
    });
  }

  void TearDown() override {
    StopClient();
    http.Stop();
    Hooks::AttachVersionCheck = nullptr;
    Hooks::ShowLoginPanel = nullptr;
    RuntimeSetting::ResetProfiles();
    Global::LoginType = Define::LoginType::None;
    engine::log::SetSink(nullptr);
    engine::log::SetEnabled(true);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // A fresh process: every process-wide state back to its start value.
  void ResetProcess() {
    AssetLoader::ResetForTests();
    AssetUpdater::ResetForTests();
    GlobalConfig::InitBin();
    Global::SpriteAtlases.clear();
    Global::IsConnect = true;
    Global::IsShowLog = true;
    RuntimeSetting::RemoteResourceServer = http.Url("/gameres");
    RuntimeSetting::RemoteResourceUri.clear();
    barCalls.clear();
    loginShown = 0;
    Global::LoginType = Define::LoginType::None;
    if (!realScenes) {
      AssetLoader::LoadingBar = [this](float v, int type) {
        barCalls.emplace_back(v, type);
        barStates.push_back(AssetUpdater::Instance ? AssetUpdater::Instance->state : -1);
      };
    }
    barStates.clear();
    resources->ClearRequests();
    logs.clear();
    errors.clear();
  }

  void StartClient() {
    StopClient();
    ResetProcess();
    engine.emplace();
    engine->SetFixedStep(1.0 / 30);
    if (realScenes) {
      // The real start scene: its entry, the version check, the prompt and the loading bar.
      ContentSourceFolder() = RAMPARTS_SOURCE_DIR "/content";
      // Drawn offscreen, so a test can see what the player would.
      ::setenv("SDL_VIDEODRIVER", "dummy", 0);
      std::unique_ptr<engine::render::Renderer> renderer = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
      if (!renderer) renderer = std::make_unique<engine::render::NullRenderer>(1280, 720);
      ui.emplace(*engine, std::move(renderer));
      InstallUpdateHooks();
      Hooks::ShowLoginPanel = [this] { ++loginShown; };
      RuntimeSetting::ResetProfiles();
      RuntimeSetting::RemoteResourceServerOffice = http.Url("/gameres");
      StartOptions::Current().server = Define::Server::Office;
      StartOptions::Current().showLog = true;
      RegisterScenes(*engine);
    } else {
      engine->Scenes().Register(0, "Login", [] {
        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<AssetUpdater>();
      });
    }
    engine->Scenes().Load(0);
  }

  void StopClient() {
    if (!engine) return;
    driver.reset();
    ui.reset();
    engine.reset();
    AssetLoader::LoadingBar = nullptr;
  }

  // Runs frames until `done` or `seconds` of game time; loopback replies get real time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    const int frames = static_cast<int>(seconds * 30);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      // While a request is out, give the loopback peer real time, so game time does not run
      // ahead of the network on a busy machine.
      for (int k = 0; k < 50 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      engine->StepFrames(1);
    }
    return done();
  }
  bool RunToEnd() {
    return RunUntil([] { return PlayerSystem::IsLoadAssetBundles; });
  }
  // Game time passes with nothing more happening.
  void RunFor(double seconds) { RunUntil([] { return false; }, seconds); }

  // Content files fetched from the server (the resource list itself not counted).
  std::vector<std::string> Downloads() const {
    std::vector<std::string> out;
    const std::string prefix = "/gameres/android/";
    for (const auto& r : resources->Requests()) {
      if (r.rfind(prefix, 0) != 0 || r == prefix + "res/fileinfo.xml") continue;
      out.push_back(r.substr(prefix.size()));
    }
    return out;
  }
  int ListFetches() const {
    int n = 0;
    for (const auto& r : resources->Requests()) n += r == "/gameres/android/res/fileinfo.xml";
    return n;
  }

  // Changes the served copy of `path` and raises its version in the served list (with the new
  // copy's size and digest).
  void ServeNewVersion(const std::string& path, int version, const std::string& bytes) {
    if (!bytes.empty()) WriteFile(served / path, bytes);
    XmlResourceList list;
    ASSERT_TRUE(list.ReadFromXml(ReadFile(served / "res/fileinfo.xml")));
    auto item = *list.GetItem(path);
    item.Version = version;
    item.Size = static_cast<int>(fs::file_size(served / path));
    item.Md5 = engine::content::Md5Hex(ReadFile(served / path));
    list.AddToItems(item);
    WriteFile(served / "res/fileinfo.xml", list.ToXml());
  }
  void AddServedEntry(const XmlResourceList::Item& item) {
    XmlResourceList list;
    ASSERT_TRUE(list.ReadFromXml(ReadFile(served / "res/fileinfo.xml")));
    list.AddToItems(item);
    WriteFile(served / "res/fileinfo.xml", list.ToXml());
  }
  void SetFaults(const std::function<void(devserver::ResourceOptions&)>& change) {
    auto o = resources->Options();
    change(o);
    resources->SetOptions(o);
  }

  XmlResourceList SavedList() const {
    XmlResourceList list;
    list.ReadFromXml(ReadFile(persistent / "res/fileinfo.xml"));
    return list;
  }
  int SavedVersion(const std::string& path) const {
    const auto list = SavedList();
    const auto* item = list.GetItem(path);
    return item ? item->Version : -1;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A line of the error log, which is written whatever the log switches say.
  bool LoggedError(const std::string& part) const {
    for (const auto& l : errors)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  bool BarCompleted() const {
    for (const auto& [v, type] : barCalls)
      if (v >= 1 && type == 1) return true;
    return false;
  }
  // Every file below the persistent folder but the saved list; no temporary leftovers.
  std::vector<std::string> PersistentFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(persistent)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), persistent).generic_string();
      if (rel != "res/fileinfo.xml" && rel != "prefs.json" && rel.rfind("preferences", 0) != 0) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The start scene's root, or null.
  engine::Node* SceneRoot() const { return StartGame::Instance ? StartGame::Instance->GetNode() : nullptr; }
  // Presses and releases the pointer over `node` through the real event system.
  void Tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    if (!driver) driver.emplace(*engine, ui ? &*ui : nullptr);
    ASSERT_TRUE(driver->Click(node->Path())) << driver->LastError();
  }

  // RGBA of the screen pixel at the centre of `node` in the last frame.
  std::uint32_t PixelAt(engine::Node* node) {
    if (!driver) driver.emplace(*engine, ui ? &*ui : nullptr);
    const auto p = driver->ScreenPointOf(*node);
    return ui->Renderer().ReadPixel(static_cast<int>(p.x), 720 - static_cast<int>(p.y));
  }

  bool realScenes = false;
  int loginShown = 0;
  fs::path root, packaged, persistent, served;
  testsupport::HttpServer http;
  std::unique_ptr<devserver::ResourceServer> resources;
  std::optional<engine::Engine> engine;
  std::optional<engine::ui::UiRuntime> ui;
  std::optional<engine::testkit::Driver> driver;
  std::vector<std::string> logs;
  std::vector<std::string> errors;
  std::vector<std::pair<float, int>> barCalls;
  std::vector<int> barStates;  // the updater's state at each bar move
};

}  // namespace updatetest
