// The towers' part of a battle frame at the game's 30 fps step, simulation only: 60 placed
// towers each scanning 100 monsters for its target every frame, and the same 60 towers all
// falling again at once (a destroy at the bottom of the board) until every one has landed.
// Towers here attack by event (needles, no bullet objects), so the figures are the scan, the
// timer and the fall steps with their grid tests and bottom-up order.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "battle/board/block.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "player/player_system.h"
#include "player/records/player_data.h"

namespace {

constexpr int kTowers = 60;
constexpr int kMonsters = 100;

class Board {
 public:
  Board() {
    e.SetFixedStep(1.0 / 30.0);
    BattleSystem::NewTowerGrid();
    BattleSystem::Towers.clear();
    MonsterSystem::Monsters.clear();
    BattleSystem::Battle = Define::Battle::PVE;
    BattleSystem::IsSettlement = false;
    PlayerSystem::IsPause = false;
    PlayerData::GuideStep = 16;
    row = std::make_shared<proto::TowerReference>();
    row->set_tower_type(proto::TowerReference::Needle);
    row->set_box_type(1);
    row->set_atk_interval(0);  // every frame
    row->set_atk_range_width(400);
    row->set_atk_range_height(400);
    towersChild = engine::Node::Create("Child", engine::Node::Create("Towers"));
    monstersChild = engine::Node::Create("Child", engine::Node::Create("Monsters"));
    // 60 towers in stacks of three over 20 columns.
    for (int i = 0; i < kTowers; ++i) {
      engine::Node* n = engine::Node::Create("Tower", towersChild);
      engine::Node::Create("0", n);
      n->SetLocalPosition(Home(i));
      Tower* t = n->AddComponent<Tower>();
      t->TowerData = std::make_shared<TowerData>();
      t->TowerData->Reference = row;
      t->TowerIndex = i;
      t->isPlace = t->IsMoveComplete = true;
      t->AddToGrid();
      BattleSystem::Towers.push_back(t);
      towers.push_back(t);
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-80, 1200), y(0, 800);
    for (int i = 0; i < kMonsters; ++i) {
      engine::Node* n = engine::Node::Create("Monster", monstersChild);
      n->SetLocalPosition({x(rng), y(rng), 0});
      MonsterSystem::Monsters.push_back(n->AddComponent<Monster>());
    }
    BattleSystem::EventNeedleAttack.Subscribe(this, [this](Tower*) { ++attacks; });
    e.StepFrames(1);
  }
  ~Board() {
    BattleSystem::EventNeedleAttack.UnsubscribeOwner(this);
    BattleSystem::Towers.clear();
    MonsterSystem::Monsters.clear();
    BattleSystem::IsStartGame = false;
  }
  static engine::Vec3 Home(int i) {
    return {static_cast<float>(40 * (i % 20) + 120), static_cast<float>(40 * (i / 20)), 0};
  }
  // Every tower lifted five cells and falling again through an empty grid.
  void Lift() {
    BattleSystem::NewTowerGrid();
    for (int i = 0; i < kTowers; ++i) {
      Tower* t = towers[static_cast<std::size_t>(i)];
      engine::Vec3 p = Home(i);
      p.y += 200;
      t->GetNode()->SetLocalPosition(p);
      t->IsCanAgainMove = true;
      t->IsMoveComplete = false;
    }
  }
  bool AnyFalling() const {
    for (const Tower* t : towers)
      if (t->IsCanAgainMove) return true;
    return false;
  }

  engine::Engine e;
  std::shared_ptr<proto::TowerReference> row;
  engine::Node* towersChild = nullptr;
  engine::Node* monstersChild = nullptr;
  std::vector<Tower*> towers;
  long attacks = 0;
};

void BM_TowersAttackFrame(benchmark::State& state) {
  Board b;
  BattleSystem::IsStartGame = true;
  for (auto _ : state) b.e.StepFrames(1);
  state.counters["attacks/frame"] = benchmark::Counter(static_cast<double>(b.attacks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TowersAttackFrame)->Unit(benchmark::kMicrosecond);

void BM_TowersFallAgainUntilLanded(benchmark::State& state) {
  Board b;
  BattleSystem::IsStartGame = false;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Lift();
    state.ResumeTiming();
    while (b.AnyFalling()) {
      b.e.StepFrames(1);
      ++frames;
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TowersFallAgainUntilLanded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
