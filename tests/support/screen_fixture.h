#pragma once
// The client headless against the local game server, for screen tests.
//
//   class MyScreen : public screentest::ScreenWorld {};
//   TEST_F(MyScreen, Buys) {
//     ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());       // a fresh account, its records loaded
//     UIManager::ShowPanel<ShopPanel>();
//     ASSERT_TRUE(Drive().Click("Canvas/UI/ShopPanel/CloseButton")) << Drive().LastError();
//     ASSERT_TRUE(RunUntilIdle());                       // every request answered
//     EXPECT_TRUE(SavePng("shop"));                      // <build>/screens/shop.png
//   }
//
// What each test gets, fresh:
// - an engine at a fixed 1/60 s step with the UI drawn offscreen at 1280 x 720 (SDL software
//   renderer, the game's font), pointer and keyboard input injected by the test driver;
// - the UI packages and sprite atlases of the build's content output preloaded and registered as
//   the content update does, the sound packages loaded by the sound service, the real tables;
// - the local game server (tools/devserver, in process) on a free loopback port from an empty
//   data folder, reached through the game's own HTTP transport, whose start registered the
//   player hub's handlers;
// - a persistent-data folder of its own (`dataDir`: preferences.json lives there, and the
//   scratch folder `dataDir`/cache), a memory
//   credential store (no test writes into the desktop keyring), every log line collected in
//   `logLines` and written to `logFile`;
// - a panel manager on a bare canvas (`UIManager::Current`); `LoadStartScene` runs the real start
//   scene instead, which makes its own.
// `RestartClient()` ends the engine (its quit handlers run, the preferences are written) and
// starts a new one on the same data folder and server, as a player closing and reopening the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "data/tables/global_config.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/scene.h"
#include "engine/storage/credentials.h"
#include "engine/storage/preferences.h"
#include "engine/testing/driver.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_path.h"
#include "framework/content/content_source.h"
#include "framework/content/xml_resource_list.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/runtime_setting.h"
#include "framework/core/singleton.h"
#include "framework/popups/tip_panel.h"
#include "framework/services/sdk_manager.h"
#include "framework/services/sound_manager.h"
#include "framework/startup/scenes.h"
#include "framework/ui/ui_manager.h"
#include "game/game_server.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"
#include "support/game_settings.h"
#include "support/loopback_server.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace screentest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScreenWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ui::RegisterComponents();
    engine::physics::RegisterComponents();  // the battle models carry bodies and colliders
    RegisterFrameworkComponents();
    testsupport::UseGameSettings();
    ContentSourceFolder() = RAMPARTS_SOURCE_DIR "/content";
    root = fs::temp_directory_path() / ("ramparts-screen-" + std::to_string(std::random_device{}()));
    dataDir = root / "data";
    fs::create_directories(dataDir);
    fs::create_directories(root / "server");
    savedPersistent = engine::platform::PersistentDataPath();
    savedPackaged = engine::platform::PackagedDataPath();
    savedTemporary = engine::platform::TemporaryCachePath();
    engine::platform::SetPersistentDataPath(dataDir);
    engine::platform::SetTemporaryCachePath(dataDir / "cache");
    engine::storage::SetCredentials(engine::storage::OpenCredentialStore(engine::storage::CredentialBackend::Memory));

    logFile = root / "client.log";
    log = std::make_shared<std::ofstream>(logFile, std::ios::binary | std::ios::app);
    engine::log::SetEnabled(true);
    engine::log::SetSink([this, out = log](engine::log::Level, std::string_view line) {
      logLines.emplace_back(line);
      *out << line << '\n';
      out->flush();
    });
    Global::IsShowLog = true;  // the game's own lines too: nothing may hide from the log checks

    devserver::GameOptions o;
    o.dataDir = root / "server";
    o.referenceFile = tabletest::BuiltReferenceData();
    o.logTo = nullptr;
    ServerOptions(o);
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(http.server());
    http.Start();

    ASSERT_NO_FATAL_FAILURE(StartClient());
  }

  void TearDown() override {
    StopClient();
    if (game) game->Stop();
    http.Stop();
    game.reset();
    RuntimeSetting::HttpGameServer.clear();
    engine::log::SetSink(nullptr);
    engine::log::SetEnabled(true);
    engine::storage::SetCredentials(nullptr);
    engine::platform::SetPersistentDataPath(savedPersistent);
    engine::platform::SetPackagedDataPath(savedPackaged);
    engine::platform::SetTemporaryCachePath(savedTemporary);
    Global::IsShowLog = false;
    Hooks::ShowLoginPanel = nullptr;
    Hooks::ShowGuidePanel = nullptr;
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Change the server's options before it starts (faults, rules, a fixed clock, seed accounts).
  virtual void ServerOptions(devserver::GameOptions&) {}

  // A new engine on the same data folder and server: the process-wide state as a fresh process has
  // it, the content preloaded again, the transport and the sound service made again.
  void StartClient() {
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    Global::LoginType = Define::LoginType::None;
    PlayerSystem::IsLoadAssetBundles = false;
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));

    e.emplace();
    e->SetFixedStep(1.0 / 60.0);
    ui = std::make_unique<engine::ui::UiRuntime>(*e, engine::render::SdlRenderer::CreateOffscreen(1280, 720));
    driver = std::make_unique<engine::testkit::Driver>(*e, ui.get());
    RegisterScenes(*e);
    ASSERT_NO_FATAL_FAILURE(PreloadContent());

    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(http.port());
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);  // its start registers the player hub's handlers
    SoundManager::Create();
    Singleton<ServerTime>::Instance();
    PlayerSystem::IsLoadAssetBundles = true;
    e->StepFrames(1);
    ASSERT_EQ(HttpGameNetwork::mDispatcher.size(), 32u);

    canvasNode = engine::Node::Create("Canvas");
    canvasNode->AddComponent<engine::ui::RectTransform>();
    canvasNode->AddComponent<engine::ui::Canvas>();
    canvasNode->AddComponent<UIManager>();
    e->StepFrames(1);
  }

  void StopClient() {
    if (!e) return;
    engine::tween::KillAll();
    driver.reset();
    ui.reset();
    e.reset();  // quit handlers run: the sound switches and preferences are written
    canvasNode = nullptr;
    HttpGameNetwork::ResetForTests();
    AssetLoader::ResetForTests();
    Global::SpriteAtlases.clear();
    Global::LoginType = Define::LoginType::None;
    PlayerSystem::IsLoadAssetBundles = false;
    playertest::ResetPlayerState();
    GlobalConfig::InitBin();
  }

  void RestartClient() {
    StopClient();
    ASSERT_NO_FATAL_FAILURE(StartClient());
  }

  // The real start scene with `type` as the login type (BackToLogin: its entry shows the login
  // screen); waits for its panel manager.
  void LoadStartScene(Define::LoginType type) {
    Global::LoginType = type;
    engine::LoadScene(Define::Scene::Login);
    e->StepFrames(2);  // the load takes effect in the next frame, and the scene's entry starts there
    ASSERT_TRUE(RunUntil([] { return UIManager::Current != nullptr && UIManager::Current->UI != nullptr; }, 10));
    canvasNode = nullptr;
  }

  // Registers `account` and logs in through the player hub's senders and the real transport,
  // then waits until the pushed player information has arrived and every request is answered.
  void RegisterAndLogin(const std::string& name = {}, const std::string& password = "pw-Screen-1") {
    account = name.empty() ? FreshAccount() : name;
    int registered = 0, info = 0;
    PlayerSystem::EventRegister.Subscribe(this, [&registered] { ++registered; });
    PlayerSystem::EventPlayerInfo.Subscribe(this, [&info] { ++info; });
    PlayerSystem::SendRegister(account, password);
    const bool reg = RunUntil([&] { return registered > 0 && Idle(); });
    if (reg) PlayerSystem::SendLogin(account, password);
    const bool in = reg && RunUntil([&] { return info > 0 && Idle(); });
    PlayerSystem::EventRegister.UnsubscribeOwner(this);
    PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
    ASSERT_TRUE(reg) << "registration of " << account << " got no answer";
    ASSERT_TRUE(in) << "login of " << account << " got no player information";
    // The registration's toast would cover what the test looks at next.
    UIManager::ClosePanel<TipPanel>(Define::UILayer::Top);
  }

  // Logs `account` in again (the server's information replaces the records) and waits for it.
  void Relogin(const std::string& password = "pw-Screen-1") {
    int info = 0;
    PlayerSystem::EventPlayerInfo.Subscribe(this, [&info] { ++info; });
    PlayerSystem::SendLogin(account, password);
    const bool in = RunUntil([&] { return info > 0 && Idle(); });
    PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
    ASSERT_TRUE(in) << "no player information for " << account;
  }

  // Asks the server for an opponent and waits for the match reply.
  void MatchOpponent() {
    int matched = 0;
    PlayerSystem::EventMatching.Subscribe(this, [&matched] { ++matched; });
    PlayerSystem::SendMatching();
    const bool ok = RunUntil([&] { return matched > 0 && Idle(); });
    PlayerSystem::EventMatching.UnsubscribeOwner(this);
    ASSERT_TRUE(ok) << "no match";
  }

  static std::string FreshAccount() {
    static std::mt19937_64 random{std::random_device{}()};
    char buf[24];
    std::snprintf(buf, sizeof buf, "p%012llx", static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    return buf;
  }

  // No request in flight or queued.
  static bool Idle() { return !HttpGameNetwork::IsPosting() && HttpGameNetwork::msgBufList.empty(); }

  // Effects, then models, as the content update loads them after the UI: the battle's pools need them.
  void PreloadBattleContent() {
    for (auto routine : {&AssetLoader::LoadEffects, &AssetLoader::LoadModels}) {
      engine::RoutineHandle r = AssetLoader::Instance->StartRoutine(routine());
      for (int i = 0; i < 1200 && r.IsRunning(); ++i) e->StepFrames(1);
      ASSERT_FALSE(r.IsRunning()) << "battle content preload did not end";
    }
  }
  // Steps frames (pumping the network between them) until `done` or `seconds` of wall time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      for (int k = 0; k < 20 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      e->StepFrames(1);
    }
    return done();
  }
  // Every request sent so far answered (a few frames more for the handlers' tweens to start).
  bool RunUntilIdle(double seconds = 60) {
    e->StepFrames(1);
    const bool ok = RunUntil(Idle, seconds);
    e->StepFrames(2);
    return ok;
  }
  void Frames(int n) { e->StepFrames(n); }

  engine::testkit::Driver& Drive() { return *driver; }
  // Taps the node at `path` (from "Canvas/..." or by name) through the real event system.
  void Tap(std::string_view path) { ASSERT_TRUE(driver->Click(path)) << driver->LastError(); }
  // Focuses the input field at `path` and types `text` into it.
  void TypeInto(std::string_view path, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(Tap(path));
    driver->Type(text);
    driver->StepFrames(1);
  }

  // The current frame as <build>/screens/<name>.png; the path written, or "" on failure.
  std::string SavePng(const std::string& name) {
    const fs::path dir = fs::path(RAMPARTS_BINARY_DIR) / "screens";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / (name + ".png");
    return driver->Screenshot(file.string()) ? file.string() : std::string();
  }
  // The RGBA of one screen pixel of the last frame (y from the top), after drawing it.
  engine::render::Renderer& Renderer() { return ui->Renderer(); }

  // The server's store, for seeding an account's values.
  int64_t AccountId(const std::string& name) {
    return game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT id FROM accounts WHERE name = ?");
      s.Bind(1, name);
      return s.Step() ? s.Int(0) : int64_t{0};
    });
  }
  void Sql(const std::string& sql) {
    game->GetStore().Write([&](sqlite3* db) { devserver::Statement(db, sql).Run(); });
  }
  // How many requests of that id the server has received.
  int Received(int protoId) {
    int n = 0;
    for (const auto& entry : game->Log().Entries()) n += entry.protoId == protoId;
    return n;
  }

  // Whether any collected log line contains `text`.
  bool LogHas(std::string_view text) const {
    for (const auto& l : logLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path root, dataDir, logFile;
  std::optional<engine::Engine> e;
  std::unique_ptr<engine::ui::UiRuntime> ui;
  std::unique_ptr<engine::testkit::Driver> driver;
  testsupport::HttpServer http;
  std::unique_ptr<devserver::GameServer> game;
  engine::Node* canvasNode = nullptr;
  std::string account;
  std::vector<std::string> logLines;

 private:
  // The packaged copy is the build's content output and its list the remote list too, as after a
  // start-up that found nothing to download: UI packages and sprite atlases preloaded, atlases
  // registered; the lists stay for the sound service's own preload.
  void PreloadContent() {
    const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content" / "out";
    const std::string text = ReadFile(out / "res" / "fileinfo.xml");
    ASSERT_FALSE(text.empty()) << "build the content first";
    auto list = std::make_shared<XmlResourceList>();
    ASSERT_TRUE(list->ReadFromXml(text));
    engine::platform::SetPackagedDataPath(out);
    AssetLoader::Init();
    AssetLoader::BuiltinResourceList = list;
    AssetLoader::RemoteResourceList = list;
    AssetLoader::UIAssetList items;
    for (const auto& item : list->FindItem(ContentPath::kUI)) items.emplace_back(item.Path, item);
    for (const auto& item : list->FindItem(ContentPath::kSpriteAtlas)) items.emplace_back(item.Path, item);
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(AssetLoader::PreLoadUIAsset(items));
    for (int i = 0; i < 1200 && h.IsRunning(); ++i) e->StepFrames(1);
    ASSERT_FALSE(h.IsRunning()) << "content preload did not end";
    Global::SpriteAtlases.clear();
    Global::InitSpriteAtlases();
    ASSERT_NE(AssetLoader::GetUIAsset(AssetLoader::GetUIPath("TipPanel")), nullptr);
  }

  fs::path savedPersistent, savedPackaged, savedTemporary;
  std::shared_ptr<std::ofstream> log;
};

}  // namespace screentest
