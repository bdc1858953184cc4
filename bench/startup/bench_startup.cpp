// Start-up from the packaged content to the login screen, headless as `ramparts --headless` runs
// it: the real start scene with its version check and content check against the local resource
// server on loopback (it serves the packaged content, so nothing is downloaded), the preload of
// every UI package, sprite atlas, effect and model, the tables, and the login panel.
//
// The figure is the client thread's CPU time from the scene load to the login panel: the
// server's work (other threads) and the loopback's latency (the client waits in the network
// poll, as the fixtures do, instead of running frames ahead) are not in it. The start scene's
// own pauses (a second before the check, 0.3 s after the list is saved, 0.5 s before the login
// screen) pass as frames at the fixed step; `wait_ms` is what those frames cost, measured on
// idle frames of the login screen, and `work_ms` the figure without them.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "resource_server.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/sdl_renderer.h"
#include "engine/storage/credentials.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_source.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/runtime_setting.h"
#include "framework/popups/loading_panel.h"
#include "framework/startup/asset_updater.h"
#include "framework/startup/scenes.h"
#include "framework/startup/start_options.h"
#include "framework/startup/update_hooks.h"
#include "framework/services/loading_hooks.h"
#include "data/tables/global_config.h"
#include "player/player_system.h"
#include "screens/login/login_hooks.h"
#include "support/game_settings.h"
#include "support/loopback_server.h"

namespace {

namespace fs = std::filesystem;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The start scene's own pauses, in seconds of game time.
constexpr double kOwnWaits = 1.0 + 0.3 + LoadingPanel::kLoginDelay;
constexpr double kStep = 1.0 / 60;  // the engine's fixed step, as headless runs have it

struct Run {
  double cpu = 0, wall = 0, idleFrame = 0;
  long frames = 0;
  bool ok = false;
};

// One start of the client process, from an empty data folder.
Run StartOnce(const testsupport::HttpServer& http, const fs::path& data) {
  Run r;
  fs::remove_all(data);
  fs::create_directories(data);
  engine::platform::SetPersistentDataPath(data);
  engine::platform::SetTemporaryCachePath(data / "cache");
  // Everything a fresh process starts with.
  AssetLoader::ResetForTests();
  AssetUpdater::ResetForTests();
  GlobalConfig::InitBin();
  Global::SpriteAtlases.clear();
  Global::IsConnect = true;
  Global::LoginType = Define::LoginType::None;
  RuntimeSetting::ResetProfiles();
  RuntimeSetting::RemoteResourceServerOffice = http.Url("/gameres");
  RuntimeSetting::RemoteResourceUri.clear();
  StartOptions::Current().server = Define::Server::Office;

  bool loginShown = false;
  {
    engine::Engine engine;
    engine.SetFixedStep(kStep);
    engine::ui::UiRuntime ui(engine, engine::render::SdlRenderer::CreateOffscreen(1280, 720));
    InstallLoadingHooks();
    InstallUpdateHooks();
    InstallLoginHooks();
    auto showLogin = Hooks::ShowLoginPanel;
    Hooks::ShowLoginPanel = [&] {
      loginShown = true;
      if (showLogin) showLogin();
    };
    RegisterScenes(engine);

    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuSeconds();
    engine.Scenes().Load(Define::Scene::Login);
    // Two minutes of game time at most; the loopback's replies get real time, not frames.
    for (long i = 0; i < 120 * 60 && !loginShown; ++i) {
      for (int k = 0; k < 1000 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      engine.StepFrames(1);
      ++r.frames;
    }
    r.cpu = ThreadCpuSeconds() - cpu0;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    r.ok = loginShown && PlayerSystem::IsLoadAssetBundles;

    // What a frame costs with nothing to do but the screen: the price of the pauses' frames.
    engine.StepFrames(10);
    std::vector<double> idle;
    for (int i = 0; i < 30; ++i) {
      const double t0 = ThreadCpuSeconds();
      engine.StepFrames(1);
      idle.push_back(ThreadCpuSeconds() - t0);
    }
    std::nth_element(idle.begin(), idle.begin() + idle.size() / 2, idle.end());
    r.idleFrame = idle[idle.size() / 2];
  }
  Hooks::ShowLoginPanel = nullptr;
  AssetLoader::ResetForTests();
  return r;
}

void BM_StartUpToLogin(benchmark::State& state) {
  const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content" / "out";
  if (!fs::exists(out / "res" / "fileinfo.xml")) {
    state.SkipWithError("build the content first");
    return;
  }
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::log::SetEnabled(false);
  testsupport::UseGameSettings();
  engine::audio::RegisterComponents();
  engine::physics::RegisterComponents();
  engine::ui::RegisterComponents();
  RegisterFrameworkComponents();
  ContentSourceFolder() = RAMPARTS_SOURCE_DIR "/content";
  engine::platform::SetPackagedDataPath(out);
  engine::storage::SetCredentials(engine::storage::OpenCredentialStore(engine::storage::CredentialBackend::Memory));

  devserver::ResourceOptions o;
  o.content = out;
  devserver::ResourceServer resources(o);
  testsupport::HttpServer http;
  resources.Mount(http.server());
  http.Start();
  const fs::path data = fs::temp_directory_path() / ("ramparts-bench-startup-" + std::to_string(std::random_device{}()));

  Run last;
  double cpu = 0, wall = 0, waits = 0;
  for (auto _ : state) {
    last = StartOnce(http, data);
    if (!last.ok) {
      state.SkipWithError("start-up did not reach the login screen");
      break;
    }
    state.SetIterationTime(last.cpu);
    cpu += last.cpu;
    wall += last.wall;
    waits += kOwnWaits / kStep * last.idleFrame;
  }
  http.Stop();
  fs::remove_all(data);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["frames"] = static_cast<double>(last.frames);
  state.counters["wall_ms"] = wall / n * 1e3;
  state.counters["wait_ms"] = waits / n * 1e3;
  state.counters["work_ms"] = (cpu - waits) / n * 1e3;
  state.counters["idle_frame_us"] = last.idleFrame * 1e6;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_kb"] = static_cast<double>(u.ru_maxrss);
}
BENCHMARK(BM_StartUpToLogin)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
