// Path finding on the full road grid of a realistic layout (45 towers of mixed footprints):
// the heap search against the plain list scan, a flight lane, a road rebuild after a tower
// lands, and a rebuild followed by re-pathing the monster pool (100 monsters).
// Targets: a long query under 100 us and at least 4 times faster than the list scan; a
// rebuild with 100 re-paths under 3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "battle/path/astar.h"
#include "battle/path/route.h"
#include "support/board_fixture.h"
#include "support/list_scan_astar.h"

namespace {

using AStar::AStarWrapper;
using AStar::Point;
using AStar::PointGrid;

constexpr int kTowers = 45;
constexpr int kMonsters = 100;

// One board for the whole run: the layout, its road, and a spare tower that lands and
// leaves between iterations.
struct Bench {
  Bench() {
    std::mt19937 rng(45);
    w.RandomLayout(rng, kTowers, 0.1);
    w.Build();
    // Monsters strung along the road from the entry to the base, as a wave walks it.
    Point* start = w.road.Get(0, 1).get();
    Point* end = w.road.Get(131, 1).get();
    std::vector<Point*> route;
    if (AStarWrapper::Instance().FindPath(false, start, end, w.road, 132, 84))
      AStar::TracePath(start, *end, 132 * 84, route);
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    for (int m = 0; m < kMonsters; ++m) {
      const Point* p = route[(route.size() * m) / kMonsters];
      monsters.emplace_back(p->X, p->Y);
    }
    roadLength = static_cast<int>(route.size());
  }
  support::BoardWorld w;
  int roadLength = 0;
  std::vector<std::pair<int, int>> monsters;
};

Bench& TheBench() {
  static Bench b;
  return b;
}

Point* At(PointGrid& g, int x, int y) { return g.Get(x, y).get(); }

void BM_LongQuery_Heap(benchmark::State& state) {
  auto& b = TheBench();
  PointGrid& road = b.w.road;
  bool found = false;
  for (auto _ : state) {
    found = AStarWrapper::Instance().FindPath(false, At(road, 0, 1), At(road, 131, 1), road, 132, 84);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_LongQuery_Heap)->Unit(benchmark::kMicrosecond);

void BM_LongQuery_ListScan(benchmark::State& state) {
  auto& b = TheBench();
  PointGrid road = support::CopyGrid(b.w.road);
  bool found = false;
  for (auto _ : state) {
    found = support::ListScanFindPath(false, At(road, 0, 1), At(road, 131, 1), road, 132, 84);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_LongQuery_ListScan)->Unit(benchmark::kMicrosecond);

PointGrid Lane(AStar::FlightLane& lane) {
  PointGrid g(132, 84);
  lane = AStar::BuildFlightLane(g, 40, false, nullptr);
  return g;
}

void BM_FlightLane_Heap(benchmark::State& state) {
  AStar::FlightLane lane;
  PointGrid g = Lane(lane);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        AStarWrapper::Instance().FindPath(true, At(g, 0, lane.startRow), At(g, 131, lane.endRow), g, 132, 84));
}
BENCHMARK(BM_FlightLane_Heap)->Unit(benchmark::kMicrosecond);

void BM_FlightLane_ListScan(benchmark::State& state) {
  AStar::FlightLane lane;
  PointGrid g = Lane(lane);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        support::ListScanFindPath(true, At(g, 0, lane.startRow), At(g, 131, lane.endRow), g, 132, 84));
}
BENCHMARK(BM_FlightLane_ListScan)->Unit(benchmark::kMicrosecond);

// The spare tower: a 2x2 on the middle of the board, written into the grid or taken out.
struct Spare {
  explicit Spare(support::BoardWorld& w) {
    for (int k = 0; k < 4; ++k) {
      engine::Node* n = engine::Node::Create(std::to_string(k), w.towersChild);
      Block* blk = n->AddComponent<Block>();
      blk->IsTower = true;
      blocks.push_back(blk);
    }
    // On top of whatever stands in columns 16-17.
    row = 0;
    for (int c : {16, 17})
      for (int r = Define::GridHeight - 1; r >= 0; --r)
        if (Board::LiveBlock(w.grid.Get(c, r)) && !Board::LiveBlock(w.grid.Get(c, r))->IsLadder) {
          row = std::max(row, r + 1);
          break;
        }
  }
  void Land(support::BoardWorld& w) {
    for (int k = 0; k < 4; ++k) w.grid.Set(16 + k % 2, row + k / 2, blocks[k]);
  }
  void Leave(support::BoardWorld& w) {
    for (int k = 0; k < 4; ++k) w.grid.Set(16 + k % 2, row + k / 2, nullptr);
  }
  std::vector<Block*> blocks;
  int row = 0;
};

void BM_RebuildAfterLanding(benchmark::State& state) {
  auto& b = TheBench();
  Spare spare(b.w);
  bool landed = false;
  for (auto _ : state) {
    landed ? spare.Leave(b.w) : spare.Land(b.w);
    landed = !landed;
    b.w.builder.CreateRoad();
    state.PauseTiming();
    b.w.engine.StepFrames(1);  // the cleared ladders go at the frame's end
    state.ResumeTiming();
  }
  if (landed) spare.Leave(b.w);
  b.w.builder.CreateRoad();
}
BENCHMARK(BM_RebuildAfterLanding)->Unit(benchmark::kMicrosecond);

// Each monster searches from its cell to the base, traces the route and reduces it to
// waypoints, as a monster does on a road refresh.
template <class Search>
void RebuildAndRepath(benchmark::State& state, PointGrid& road, Search search) {
  auto& b = TheBench();
  Spare spare(b.w);
  bool landed = false;
  std::vector<Point*> route;
  std::vector<Point*> waypoints;
  int found = 0;
  for (auto _ : state) {
    landed ? spare.Leave(b.w) : spare.Land(b.w);
    landed = !landed;
    b.w.builder.CreateRoad();
    found = 0;
    for (auto [x, y] : b.monsters) {
      Point* start = At(road, x, y);
      Point* end = At(road, 131, 1);
      if (!search(start, end)) continue;
      ++found;
      AStar::TracePath(start, *end, 132 * 84, route);
      std::reverse(route.begin(), route.end());
      AStar::ReduceToWaypoints(route, b.w.waypoints, waypoints);
    }
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    b.w.engine.StepFrames(1);
    state.ResumeTiming();
  }
  state.counters["found"] = found;
  state.counters["road"] = b.roadLength;
  if (landed) spare.Leave(b.w);
  b.w.builder.CreateRoad();
}

void BM_RebuildAndRepath100_Heap(benchmark::State& state) {
  PointGrid& road = TheBench().w.road;
  RebuildAndRepath(state, road, [&](Point* s, Point* e) {
    return AStarWrapper::Instance().FindPath(false, s, e, road, 132, 84);
  });
}
BENCHMARK(BM_RebuildAndRepath100_Heap)->Unit(benchmark::kMillisecond);

void BM_RebuildAndRepath100_ListScan(benchmark::State& state) {
  PointGrid& road = TheBench().w.road;
  RebuildAndRepath(state, road, [&](Point* s, Point* e) {
    return support::ListScanFindPath(false, s, e, road, 132, 84);
  });
}
BENCHMARK(BM_RebuildAndRepath100_ListScan)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
