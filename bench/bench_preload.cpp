// The whole start-up preload of the built sample content from the packaged copy: UI packages
// and sprite atlases one after another, then effects and models in parallel, then the sounds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/asset_loader.h"

namespace {

engine::Routine PreloadAll() {
  AssetLoader::UIAssetList ui;
  for (const char* ext : {"ui", "spriteatlas"})
    for (const auto& item : AssetLoader::RemoteResourceList->FindItem(ext)) ui.emplace_back(item.Path, item);
  co_await AssetLoader::PreLoadUIAsset(ui);
  co_await AssetLoader::LoadEffects();
  co_await AssetLoader::LoadModels();
  std::vector<std::string> sounds;
  for (const auto& item : AssetLoader::RemoteResourceList->FindItem("sound")) sounds.push_back(item.Path);
  co_await AssetLoader::PreloadAssets(true, false, sounds);
}

void BM_PreloadSampleContent(benchmark::State& state) {
  const std::filesystem::path built = std::filesystem::path(RAMPARTS_BINARY_DIR) / "content/out";
  if (!std::filesystem::exists(built / "res/fileinfo.xml")) {
    state.SkipWithError("build the content first");
    return;
  }
  // Templates name the engine's components.
  engine::ui::RegisterComponents();
  engine::audio::RegisterComponents();
  engine::physics::RegisterComponents();
  engine::log::SetEnabled(false);
  engine::platform::SetPackagedDataPath(built);
  std::int64_t frames = 0;
  std::size_t packages = 0;
  for (auto _ : state) {
    engine::Engine e;
    AssetLoader::ResetForTests();
    AssetLoader::Init();
    e.StepFrames(1);  // the packaged list is read when the loader starts
    AssetLoader::RemoteResourceList = AssetLoader::BuiltinResourceList;
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(PreloadAll());
    const std::int64_t start = e.GetClock().FrameCount();
    while (h.IsRunning()) e.StepFrames(1);
    frames = e.GetClock().FrameCount() - start;
    packages = AssetLoader::UICacheAssets.size() + AssetLoader::CacheAssets.size();
    engine::Destroy(AssetLoader::Instance->GetNode());
    e.StepFrames(1);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["packages"] = static_cast<double>(packages);
  AssetLoader::ResetForTests();
}
BENCHMARK(BM_PreloadSampleContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
