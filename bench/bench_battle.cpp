// Battle frames at the game's 30 fps step, simulation only (no drawing): the monster pool full
// (100 monsters of mixed kinds on the road and in the air, with their colliders in the
// physics world) on a board of 60 placed towers, with and without a road rebuild in the frame
// (a rebuild re-paths every monster on the road). Towers here are stand-ins on the grid that
// carry what monsters read of them; their own attacks are not part of this frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/board/road_builder.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/content/pool/vokt.h"
#include "engine/render/sprite.h"
#include "framework/core/global.h"

namespace {

using MT = proto::MonsterType;
namespace Vokt = Com::ObjectPool::Pool::Vokt;

constexpr int kMonsters = 100;
constexpr int kTowers = 60;

class Battle {
 public:
  Battle() {
    e.SetFixedStep(1.0 / 30.0);
    // An empty monster atlas: the icons have no pictures, and nothing is drawn anyway.
    Global::SpriteAtlases["monster"] = std::make_shared<engine::render::SpriteAtlas>("monster");
    ui = std::make_unique<engine::ui::UiRuntime>(e, std::make_unique<engine::render::NullRenderer>(1280, 720));
    BattleSystem::NewTowerGrid();
    MonsterSystem::NewRoadGrids();
    MonsterSystem::Monsters.clear();
    BattleSystem::Towers.clear();
    BattleSystem::Battle = Define::Battle::PVE;
    BattleSystem::IsStartGame = true;
    BattleSystem::IsSettlement = false;
    towersChild = engine::Node::Create("Child", engine::Node::Create("Towers"));
    monstersChild = engine::Node::Create("Child", engine::Node::Create("Monsters"));
    standIns = engine::Node::Create("StandIns");
    standIns->SetActive(false);
    builder = std::make_unique<RoadBuilder>(towersChild);
    BattleSystem::EventRecreateRoad.Subscribe(this, [this] {
      ++rebuilds;
      builder->CreateRoad();
      MonsterSystem::OnRefreshRoad();
    });
    PlaceTowers();
    builder->CreateRoad();
    MakePool();
    rows = {Row(MT::Normal), Row(MT::Flying), Row(MT::Devour), Row(MT::Normal), Row(MT::Flying),
            Row(MT::Bomb),   Row(MT::Normal), Row(MT::Ladder), Row(MT::Flying), Row(MT::Through)};
    Monster::RandomRange = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Fill the board, one monster every few frames so they spread along the road and the lanes.
    for (int i = 0; i < kMonsters; ++i) {
      Spawn(i);
      e.StepFrames(3);
    }
    e.StepFrames(30);
    TopUp();
  }
  ~Battle() {
    BattleSystem::EventRecreateRoad.UnsubscribeOwner(this);
    engine::tween::KillAll();
    MonsterSystem::Monsters.clear();
    BattleSystem::Towers.clear();
  }

  // Monsters that reached the base or were used up are replaced by their kind, so the pool
  // stays full and the mix stays what it was.
  void TopUp() {
    if (static_cast<int>(MonsterSystem::Monsters.size()) >= kMonsters) return;
    std::vector<int> have(rows.size(), 0);
    for (const auto& r : MonsterSystem::Monsters)
      if (const Monster* m = r.Get())
        for (std::size_t k = 0; k < rows.size(); ++k)
          if (m->pveMonsterReference == rows[k]) {
            ++have[k];
            break;
          }
    const int each = kMonsters / static_cast<int>(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
      for (int n = have[k]; n < each; ++n) Spawn(static_cast<int>(k));
  }

  engine::Engine e;
  std::unique_ptr<engine::ui::UiRuntime> ui;
  engine::Node* towersChild = nullptr;
  engine::Node* monstersChild = nullptr;
  engine::Node* standIns = nullptr;
  std::unique_ptr<RoadBuilder> builder;
  Vokt::VoktAutoRestoreObjectPool* pool = nullptr;
  std::vector<GlobalConfig::Ref<proto::PVEMonsterReference>> rows;
  std::vector<std::shared_ptr<TowerData>> towerData;
  std::mt19937 rng{7};
  int rebuilds = 0;
  int spawned = 0;

 private:
  static GlobalConfig::Ref<proto::PVEMonsterReference> Row(MT kind) {
    auto r = std::make_shared<proto::PVEMonsterReference>();
    r->set_id(100 + static_cast<int>(kind));
    r->set_etype(static_cast<int>(kind));
    r->set_spd(30);
    r->set_hp(1000);
    r->set_atk(1);
    r->set_fly_height(20 + static_cast<int>(kind) * 7);
    return r;
  }

  // 60 one-cell towers in stacks of one to three over columns 3..31; none can be eaten or
  // blown up, so special monsters walk on.
  void PlaceTowers() {
    auto row = std::make_shared<proto::TowerReference>();
    row->set_tower_type(proto::TowerReference::Arrow);
    row->set_box_type(proto::TowerReference::OneRowOneColumn);
    row->set_atk_tower(0);
    auto data = std::make_shared<TowerData>();
    data->Reference = row;
    towerData.push_back(data);
    std::uniform_int_distribution<int> height(1, 3);
    int placed = 0;
    for (int c = 3; placed < kTowers; c = c >= Board::kLastTowerColumn ? 3 : c + 2) {
      for (int r = 0; r < height(rng) && placed < kTowers; ++r) {
        int top = 0;
        while (BattleSystem::TowerGridList.Get(c, top).Get()) ++top;
        if (top >= Board::kTopTowerRow) break;
        engine::Node* n = engine::Node::Create("Tower", standIns);
        n->SetLocalPosition({static_cast<float>((c - Board::kBoardColumnOffset) * Define::PerGridWidth),
                             static_cast<float>(top * Define::PerGridHeight), 0});
        Tower* tw = n->AddComponent<Tower>();
        tw->TowerData = data;
        BattleSystem::Towers.push_back(tw);
        Block* b = engine::Node::Create("0", towersChild)->AddComponent<Block>();
        b->IsTower = true;
        b->Tower = tw;
        BattleSystem::TowerGridList.Set(c, top, b);
        ++placed;
      }
    }
  }

  void MakePool() {
    auto root = engine::Node::CreateDetached("Monster");
    engine::Node* icon = engine::Node::Create("Icon", root.get());
    icon->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({36, 36});
    icon->AddComponent<engine::ui::Image>();
    engine::Node* bar = engine::Node::Create("HpBar", root.get());
    bar->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({36, 5});
    bar->AddComponent<engine::ui::Slider>();
    for (const char* name : {"Poison", "Ice", "Hit", "Bomb"}) engine::Node::Create(name, root.get());
    root->AddComponent<engine::physics::BoxCollider2D>();
    engine::Node* holder = engine::Node::Create("MonsterFactory");
    pool = holder->AddComponent<Vokt::VoktAutoRestoreObjectPool>();
    pool->modlet = root;
    pool->parent = holder;
    pool->maxCount = kMonsters;
    pool->initCount = 10;
    pool->Init();
  }

  void Spawn(int i) {
    ++spawned;
    auto h = pool->Take();
    engine::Node* n = h ? h->Get().Get() : nullptr;
    if (!n) return;
    n->SetParent(monstersChild);
    n->SetLocalPosition({20, 20, 0});
    n->SetActive(true);
    Monster* m = n->GetComponent<Monster>();
    if (!m) m = n->AddComponent<Monster>();
    m->Init(rows[static_cast<std::size_t>(i) % rows.size()]);
    h->SetRestore(Vokt::CheckerOf(m));
    MonsterSystem::Monsters.push_back(m);
  }
};

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Frames(benchmark::State& state, bool rebuild) {
  Battle b;
  const int before = b.rebuilds;
  for (auto _ : state) {
    if (rebuild) BattleSystem::OnRecreateRoad();
    b.e.StepFrames(1);
    state.PauseTiming();
    b.TopUp();
    state.ResumeTiming();
  }
  int flying = 0, ladder = 0;
  for (const auto& r : MonsterSystem::Monsters) {
    const Monster* m = r.Get();
    flying += m && m->MonsterType == MT::Flying;
    ladder += m && m->IsLadder;
  }
  state.counters["monsters"] = static_cast<double>(MonsterSystem::Monsters.size());
  state.counters["flying"] = flying;
  state.counters["ladder_pieces"] = ladder;
  state.counters["rebuilds_per_frame"] =
      benchmark::Counter(static_cast<double>(b.rebuilds - before), benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BM_BattleFrame(benchmark::State& state) { Frames(state, false); }
void BM_BattleFrameWithRoadRebuild(benchmark::State& state) { Frames(state, true); }

BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrameWithRoadRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
