// One frame of a PVE battle on the world panel, headless: the panel's wave step and
// occupancy marks, every monster walking and every tower aiming and firing, the pools'
// checks, the UI layout (no drawing). A saved layout of towers stands on the board and the
// monsters of a wave are kept at the count given (new ones enter as others die or arrive).
// BM_BattleFrameDrawn is the same frame drawn into the offscreen software target at
// 1280 x 720 (a pixel read after each frame, so that each is drawn).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/world/battle_panel.h"
#include "data/tables/global_config.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_path.h"
#include "framework/content/xml_resource_list.h"
#include "framework/core/global.h"
#include "framework/startup/scenes.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "support/game_settings.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace {

namespace fs = std::filesystem;

struct Board {
  engine::Engine e;
  std::unique_ptr<engine::ui::UiRuntime> ui;
  BattlePanel* panel = nullptr;

  bool Run(engine::Routine r) {
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(std::move(r));
    for (int i = 0; i < 2000 && h.IsRunning(); ++i) e.StepFrames(1);
    return !h.IsRunning();
  }

  ~Board() {
    ui.reset();
    AssetLoader::ResetForTests();
    Global::SpriteAtlases.clear();
    playertest::ResetPlayerState();
  }

  bool Build(int towerCount, bool drawn = false) {
    engine::log::SetEnabled(false);
    playertest::ResetPlayerState();
    engine::ui::RegisterComponents();
    engine::physics::RegisterComponents();
    RegisterFrameworkComponents();
    testsupport::UseGameSettings();
    std::unique_ptr<engine::render::Renderer> renderer;
    if (drawn) renderer = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
    if (!renderer) renderer = std::make_unique<engine::render::NullRenderer>(1280, 720);
    ui = std::make_unique<engine::ui::UiRuntime>(e, std::move(renderer));
    e.SetFixedStep(1.0 / 60.0);
    GlobalConfig::InitBin();
    if (!GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData()))) return false;

    const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content" / "out";
    std::ifstream in(out / "res" / "fileinfo.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto list = std::make_shared<XmlResourceList>();
    if (!list->ReadFromXml(text.str())) return false;
    engine::platform::SetPackagedDataPath(out);
    AssetLoader::Init();
    AssetLoader::BuiltinResourceList = list;
    AssetLoader::RemoteResourceList = list;
    AssetLoader::UIAssetList items;
    for (std::string_view kind : {ContentPath::kUI, ContentPath::kSpriteAtlas})
      for (const auto& item : list->FindItem(kind)) items.emplace_back(item.Path, item);
    if (!Run(AssetLoader::PreLoadUIAsset(items)) || !Run(AssetLoader::LoadEffects()) || !Run(AssetLoader::LoadModels()))
      return false;
    Global::InitSpriteAtlases();

    // The player's records: every tower kind at level 1, a layout of `towerCount` one-cell
    // towers in two rows over the right half (three rows past 40, so that 60 fit in its 20
    // columns), the main base at level 1, level 3 to play.
    PlayerData::MainBaseLevel = 1;
    PlayerData::Custom = PlayerData::CurrentCustom = 3;
    PlayerData::GuideStep = 16;
    for (const auto& row : GlobalConfig::towerList) {
      if (!row || row->tower_level() != 1) continue;
      auto t = std::make_shared<TowerData>();
      t->TowerId = row->tower_id();
      t->SetTowerLevel(1);
      PlayerSystem::TowerDatas.push_back(t);
    }
    const int rows = towerCount > 40 ? 3 : 2;
    int placed = 0;
    // Round the kinds again when they run out before the count.
    for (int pass = 0; pass < towerCount && placed < towerCount; ++pass) {
      for (const auto& t : PlayerSystem::TowerDatas) {
        if (placed == towerCount) break;
        if (!t->Reference || t->Reference->box_type() != 1) continue;
        for (int k = 0; k < towerCount && placed < towerCount; ++k) {
          auto e = std::make_shared<EmbattleTowerData>();
          e->TowerId = t->TowerId;
          e->TowerIndex = placed;
          e->Direction = Define::Direction::Up;
          e->PositionX = static_cast<float>(400 + 40 * (placed / rows));
          e->PositionY = static_cast<float>(40 * (placed % rows));
          PlayerSystem::EmbattleTowerDatas.push_back(e);
          ++placed;
          if (placed % 4 == 0) break;  // a few kinds side by side
        }
      }
    }

    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<UIManager>();
    e.StepFrames(1);
    panel = UIManager::ShowPanel<BattlePanel>();
    if (!panel) return false;
    e.StepFrames(2);
    BattleSystem::OnStartGame();
    return true;
  }

  // Tops the board up to `count` monsters of the current wave's kind.
  void KeepMonsters(int count) {
    auto row = GlobalConfig::GetPVEMonsterReference(101);
    while (static_cast<int>(MonsterSystem::Monsters.size()) < count) {
      const std::size_t before = MonsterSystem::Monsters.size();
      panel->waveReference = GlobalConfig::GetWaveReference(3, 1);
      panel->CreatePVEMonster();
      if (MonsterSystem::Monsters.size() == before) break;
    }
  }
};

void BM_BattleFrame(benchmark::State& state) {
  const int monsters = static_cast<int>(state.range(0));
  const int towers = static_cast<int>(state.range(1));
  Board b;
  if (!b.Build(towers)) {
    state.SkipWithError("no battle board (build the content first)");
    return;
  }
  b.KeepMonsters(monsters);
  b.e.StepFrames(30);  // the first searches and shots under way
  for (auto _ : state) {
    state.PauseTiming();
    b.KeepMonsters(monsters);
    state.ResumeTiming();
    b.e.StepFrames(1);
  }
  state.counters["towers"] = static_cast<double>(BattleSystem::Towers.size());
  state.counters["monsters"] = static_cast<double>(MonsterSystem::Monsters.size());
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_kb"] = static_cast<double>(u.ru_maxrss);
}
// The last case is the target's: the monster pool full and 60 towers.
BENCHMARK(BM_BattleFrame)->Args({20, 12})->Args({100, 24})->Args({100, 60})->Unit(benchmark::kMicrosecond);

void BM_BattleFrameDrawn(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  const int monsters = static_cast<int>(state.range(0));
  Board b;
  if (!b.Build(static_cast<int>(state.range(1)), true)) {
    state.SkipWithError("no battle board (build the content first)");
    return;
  }
  b.KeepMonsters(monsters);
  b.e.StepFrames(30);
  b.ui->Renderer().ReadPixel(0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    b.KeepMonsters(monsters);
    state.ResumeTiming();
    b.e.StepFrames(1);
    benchmark::DoNotOptimize(b.ui->Renderer().ReadPixel(640, 360));
  }
  state.counters["draw_calls"] = static_cast<double>(b.ui->Renderer().DrawCalls());
  state.counters["monsters"] = static_cast<double>(MonsterSystem::Monsters.size());
}
BENCHMARK(BM_BattleFrameDrawn)->Args({100, 60})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
