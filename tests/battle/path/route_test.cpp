// What monsters make of a search: road paths reduced to waypoints (against a plain scan of
// the waypoint grid), and flight lanes with the height kept inside the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "battle/path/route.h"
#include "support/board_fixture.h"

namespace {

using AStar::Point;
using AStar::PointGrid;
using R = proto::TowerReference;

// The plain reduction: for each road point, scan every waypoint column by column.
std::vector<Point*> ScanReduce(const std::vector<Point*>& path, const PointGrid& wps) {
  std::vector<Point*> out;
  for (const Point* p : path)
    for (int x = 0; x < wps.Columns(); ++x)
      for (int y = 0; y < wps.Rows(); ++y) {
        Point* w = wps.Get(x, y).get();
        if (std::abs(p->Position.x - w->Position.x) <= 20 && std::abs(p->Position.y - w->Position.y) <= 20 &&
            !(!out.empty() && out.back()->X == w->X && out.back()->Y == w->Y))
          out.push_back(w);
      }
  return out;
}

TEST(Waypoints, EveryRoadCellMapsAsTheScanDoes) {
  support::BoardWorld w;
  w.Build();
  std::vector<Point*> out;
  for (int x = 0; x < w.road.Columns(); ++x)
    for (int y = 0; y < w.road.Rows(); ++y) {
      std::vector<Point*> one{w.road.Get(x, y).get()};
      AStar::ReduceToWaypoints(one, w.waypoints, out);
      ASSERT_EQ(out, ScanReduce(one, w.waypoints)) << x << "," << y;
      // Road column 0 and road row 0 lie outside every waypoint; every other cell in one.
      ASSERT_EQ(out.size(), (x == 0 || y == 0) ? 0u : 1u) << x << "," << y;
    }
  // Off-grid points (a moved position) are matched by position, as the scan matches them.
  Point edge;
  edge.Position = {-60.0f, 20.0f, 0.0f};  // corner of [0, 0], [1, 0], [0, 1], [1, 1]
  std::vector<Point*> one{&edge};
  AStar::ReduceToWaypoints(one, w.waypoints, out);
  EXPECT_EQ(out, ScanReduce(one, w.waypoints));
  EXPECT_EQ(out.size(), 4u);
}

TEST(Waypoints, RoadPathsReduceAsTheScanDoes) {
  std::mt19937 rng(7);
  for (int n = 0; n < 40; ++n) {
    support::BoardWorld w;
    w.RandomLayout(rng, 40, 0.1);
    w.Build();
    Point* start = w.road.Get(0, 1).get();
    Point* end = w.road.Get(131, 1).get();
    if (!AStar::AStarWrapper::Instance().FindPath(false, start, end, w.road, 132, 84)) continue;
    std::vector<Point*> path;
    ASSERT_TRUE(AStar::TracePath(start, *end, 132 * 84, path));
    std::reverse(path.begin(), path.end());
    std::vector<Point*> out;
    AStar::ReduceToWaypoints(path, w.waypoints, out);
    EXPECT_EQ(out, ScanReduce(path, w.waypoints)) << n;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front()->X, 0);
    EXPECT_EQ(out.back()->X, 32);
    // Consecutive waypoints are neighbours: the road never jumps a tower cell.
    for (std::size_t k = 1; k < out.size(); ++k)
      EXPECT_EQ(std::abs(out[k]->X - out[k - 1]->X) + std::abs(out[k]->Y - out[k - 1]->Y), 1) << n << " at " << k;
  }
}

PointGrid FlightGrid() { return PointGrid(Define::RoadGridWidth, Define::RoadGridHeight); }

std::vector<int> LaneRows(const PointGrid& g) {
  std::vector<int> rows;
  for (int x = 0; x < g.Columns(); ++x) {
    int open = -1, count = 0;
    for (int y = 0; y < g.Rows(); ++y)
      if (!g.Get(x, y)->IsWall) {
        open = y;
        ++count;
      }
    rows.push_back(count == 1 ? open : -1 - count);
  }
  return rows;
}

TEST(FlightLane, ZigZagsBetweenRowOneAndTheTopWithoutDraws) {
  PointGrid g = FlightGrid();
  auto lane = AStar::BuildFlightLane(g, 40, false, nullptr);
  std::vector<int> rows = LaneRows(g);
  // Down from 40 to 1, up to 83, down again.
  std::vector<int> expected;
  int b = 40;
  bool up = false;
  for (int i = 0; i < 132; ++i) {
    expected.push_back(b);
    if (up) {
      up = ++b <= 82;
    } else {
      up = --b < 2;
    }
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 1);
  EXPECT_EQ(lane.startRow, 40);
  EXPECT_EQ(lane.endRow, rows.back());
  EXPECT_EQ(g.Get(0, 40)->Position, engine::Vec3(-100.0f, 380.0f, 0.0f));
  // The lane is searched with eight directions: one point per column.
  Point* s = g.Get(0, lane.startRow).get();
  Point* e = g.Get(131, lane.endRow).get();
  ASSERT_TRUE(AStar::AStarWrapper::Instance().FindPath(true, s, e, g, 132, 84));
  std::vector<Point*> path;
  ASSERT_TRUE(AStar::TracePath(s, *e, 132 * 84, path));
  EXPECT_EQ(path.size(), 130u);
}

TEST(FlightLane, PveDrawsTurnTheLaneEarly) {
  PointGrid g = FlightGrid();
  std::vector<std::pair<int, int>> asked;
  auto draw = [&](int lo, int hi) {
    asked.emplace_back(lo, hi);
    return 30;
  };
  AStar::BuildFlightLane(g, 45, true, draw);
  std::vector<int> rows = LaneRows(g);
  // A draw of 30 at row 40 leaves the lane going down (39 is not below 32); at row 30 it
  // turns the lane up at 29 instead of at row 1. Going up, the draw at row 60 turns it down
  // at 61 (not below 52).
  EXPECT_EQ(rows[5], 40);
  EXPECT_EQ(rows[6], 39);
  EXPECT_EQ(rows[15], 30);
  EXPECT_EQ(rows[16], 29);
  EXPECT_EQ(rows[17], 30);
  EXPECT_EQ(rows[48], 61);
  EXPECT_EQ(rows[49], 60);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], std::make_pair(10, 83));
}

TEST(FlightLane, HeightIsKeptInsideTheGrid) {
  const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {83, 83}, {84, 83}, {100000, 83}};
  for (auto [given, used] : cases) {
    PointGrid g = FlightGrid();
    auto lane = AStar::BuildFlightLane(g, given, false, nullptr);
    EXPECT_EQ(lane.startRow, used) << given;
    std::vector<int> rows = LaneRows(g);
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](int r) { return r >= 0; })) << given;
    EXPECT_FALSE(g.Get(131, lane.endRow)->IsWall) << given;
  }
}

TEST(FlightLane, ANewLaneLeavesNothingOfTheOldOneOpen) {
  PointGrid g = FlightGrid();
  AStar::BuildFlightLane(g, 20, false, nullptr);
  Point* oldStart = g.Get(0, 20).get();
  AStar::BuildFlightLane(g, 60, false, nullptr);
  std::vector<int> rows = LaneRows(g);
  EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](int r) { return r >= 0; }));
  EXPECT_EQ(rows[0], 60);
  EXPECT_TRUE(g.Get(0, 20)->IsWall);
  EXPECT_NE(g.Get(0, 20).get(), oldStart);
}

}  // namespace
