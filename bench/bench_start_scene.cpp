// One frame of the start scene at 1280 x 720 into the offscreen software target, as
// `ramparts --headless` runs it: once with nothing reading the frame, once with a pixel read
// after every frame, so that every frame is drawn.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/content_source.h"
#include "framework/core/define.h"
#include "framework/core/hooks.h"
#include "framework/services/loading_hooks.h"
#include "framework/startup/engine_settings.h"
#include "framework/startup/scenes.h"

namespace {

struct StartScene {
  engine::Engine engine;
  std::unique_ptr<engine::ui::UiRuntime> ui;

  StartScene() {
    engine::Configure(GameEngineSettings());  // the game's font, as the client has it
    engine::ui::RegisterComponents();
    RegisterFrameworkComponents();
    ContentSourceFolder() = RAMPARTS_SOURCE_DIR "/content";
    InstallLoadingHooks();
    Hooks::AttachVersionCheck = nullptr;  // no version check: nothing on the network
    engine.SetFixedStep(1.0 / 30);
    ui = std::make_unique<engine::ui::UiRuntime>(engine, engine::render::SdlRenderer::CreateOffscreen(1280, 720));
    RegisterScenes(engine);
    engine.Scenes().Load(Define::Scene::Login);
    engine.StepFrames(30);  // the scene built, its fonts and textures made
    ui->Renderer().ReadPixel(0, 0);
  }
};

void BM_StartSceneFrameUnread(benchmark::State& state) {
  StartScene s;
  for (auto _ : state) s.engine.StepFrames(1);
}
BENCHMARK(BM_StartSceneFrameUnread)->Unit(benchmark::kMicrosecond);

void BM_StartSceneFrameDrawn(benchmark::State& state) {
  StartScene s;
  for (auto _ : state) {
    s.engine.StepFrames(1);
    benchmark::DoNotOptimize(s.ui->Renderer().ReadPixel(640, 360));
  }
}
BENCHMARK(BM_StartSceneFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
