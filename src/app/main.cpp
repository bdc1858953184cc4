// The ramparts client: command line, scenes, frame loop.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/sdl_renderer.h"
#include "engine/testing/driver.h"
#include "engine/ui/ui_runtime.h"
#include "battle/world/battle_hooks.h"
#include "framework/content/content_source.h"
#include "framework/services/loading_hooks.h"
#include "framework/core/runtime_setting.h"
#include "framework/startup/engine_settings.h"
#include "framework/startup/scenes.h"
#include "framework/startup/start_options.h"
#include "framework/startup/update_hooks.h"
#include "screens/guide/guide_hooks.h"
#include "screens/hud/hud_hooks.h"
#include "screens/login/login_hooks.h"

namespace {
// Shared by the signal handler, which sets it, and the Input-phase frame system in main, which
// reads it.
std::atomic<bool> g_stop{false};
// Stores the flag and does nothing else, because very little may be done inside a signal handler;
// the frame loop acts on it later.
void OnSignal(int) { g_stop = true; }

// An unset variable gives an empty string, which main treats the same as a switch that was not
// given.
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Filled by the parser through pointers to the fields, so the object must outlive Parse. A field
// whose switch is absent keeps the default written here.
struct Options {
  bool headless = false;
  long long frames = -1;
  std::string dataDir;
  std::string packaged;
  std::string content;
  bool log = false;
  std::string screenshot;
  std::string script;
  std::string server = "office";
  std::string font;
};
}  // namespace

// Returns 2 when the command line is refused, 0 after help or a good run, and 1 for a failed
// script or an unwritten screenshot; otherwise the code from engine.Run is passed on.
int main(int argc, char** argv) {
  Options opts;
  app::ArgParser parser;
  parser.Flag("--headless", "no window and no sound device; fixed time step", &opts.headless);
  parser.Int("--frames", "N", "run N frames, then exit", &opts.frames);
  parser.Value("--data-dir", "DIR", "folder for persistent data (default: ~/.local/share/ramparts)", &opts.dataDir);
  parser.Value("--packaged", "DIR",
               "packaged read-only data (default: RAMPARTS_PACKAGED_DATA, else packaged/ next to the executable)",
               &opts.packaged);
  parser.Value("--content", "DIR", "readable scene files, scenes/ (default: the packaged data)",
               &opts.content);
  parser.Flag("--log", "write the game's own log lines (the platform log is always written)", &opts.log);
  parser.Value("--server", "PROFILE", "server profile: office, home, debug or release", &opts.server);
  parser.Value("--font", "FILE", "UI font file (default: RAMPARTS_FONT, else fontconfig's Chinese font)",
               &opts.font);
  parser.Value("--screenshot", "FILE", "write the last frame as a PNG when the run ends", &opts.screenshot);
  parser.Value("--script", "FILE", "play a test-driver script headless, then exit (1 when a line fails)",
               &opts.script);

  std::string error;
  if (!parser.Parse(argc, argv, &error)) {
    std::fprintf(stderr, "ramparts: %s\n%s", error.c_str(), parser.Usage("ramparts").c_str());
    return 2;
  }
  if (parser.HelpRequested()) {
    std::fputs(parser.Usage("ramparts").c_str(), stdout);
    return 0;
  }
  // From here on a script run counts as headless, so neither the sound device nor a window is
  // opened below.
  if (!opts.script.empty()) opts.headless = true;
  // Only the server profile and the log switch are passed on, rebuilt as arguments for
  // StartOptions, which can refuse them with its own message.
  std::vector<std::string> startArgs{"--server", opts.server};
  if (opts.log) startArgs.push_back("--log");
  if (!StartOptions::Current().Parse(startArgs, error)) {
    std::fprintf(stderr, "ramparts: %s\n", error.c_str());
    return 2;
  }
  // The game's settings, with the command line and the environment on top.
  engine::EngineSettings settings = GameEngineSettings();
  // The switch wins over the environment; with neither, the file name stays empty.
  settings.font.file = !opts.font.empty() ? opts.font : EnvValue("RAMPARTS_FONT");
  engine::Configure(std::move(settings));
  // Both data paths are set before the engine is made and before LoadProfiles asks for
  // PackagedDataPath further down.
  if (!opts.dataDir.empty()) engine::platform::SetPersistentDataPath(opts.dataDir);
  if (opts.packaged.empty()) opts.packaged = EnvValue("RAMPARTS_PACKAGED_DATA");
  if (!opts.packaged.empty()) engine::platform::SetPackagedDataPath(opts.packaged);
  if (!opts.content.empty()) ContentSourceFolder() = opts.content;

  // Declared before the renderer and the UI, so it is destroyed after them; the UI is built on a
  // reference to it.
  engine::Engine engine;
  engine::audio::RegisterComponents();
  engine::physics::RegisterComponents();
  engine::ui::RegisterComponents();
  RegisterFrameworkComponents();
  InstallLoadingHooks();
  InstallUpdateHooks();
  InstallLoginHooks();
  InstallBattleHooks();
  InstallHudHooks();
  InstallGuideHooks();
  RuntimeSetting::LoadProfiles(engine::platform::PackagedDataPath() / RuntimeSetting::ProfilesFile);
  if (!opts.headless) engine::audio::OpenDevice();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Turns a signal into a normal quit from inside the frame loop, so main still reaches the
  // screenshot and its return.
  engine.AddFrameSystem(engine::Phase::Input, &g_stop, [&engine] {
    if (g_stop) engine.Quit();
  });

  RegisterScenes(engine);
  engine.Scenes().Load(0);

  // The UI: offscreen software drawing headless, a window otherwise.
  std::unique_ptr<engine::render::Renderer> renderer;
  // A null window falls through to the offscreen renderer on the next line, the one a headless run
  // uses.
  if (!opts.headless)
    renderer = engine::render::SdlRenderer::CreateWindow(engine::Settings().application_name, 1280, 720);
  if (!renderer) renderer = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
  engine::ui::UiRuntime ui(engine, std::move(renderer));

  // The driver plays the script in place of engine.Run, so --frames has no effect here.
  if (!opts.script.empty()) {
    engine::testkit::Driver driver(engine, &ui);
    bool ok = driver.RunScriptFile(opts.script);
    if (!ok) std::fprintf(stderr, "ramparts: script %s: %s\n", opts.script.c_str(), driver.LastError().c_str());
    // The screenshot is tried even after a failed script, to show where it stopped; a failed save
    // also makes the result 1.
    if (!opts.screenshot.empty() && !ui.SaveScreenshot(opts.screenshot)) ok = false;
    return ok ? 0 : 1;
  }

  engine::RunOptions run;
  run.windowed = !opts.headless;
  run.frames = opts.frames;
  int rc = engine.Run(run);
  // The save comes before the rc test, so it is tried whatever the run returned, and its failure
  // never replaces an earlier error code.
  if (!opts.screenshot.empty() && !ui.SaveScreenshot(opts.screenshot) && rc == 0) rc = 1;
  return rc;
}
