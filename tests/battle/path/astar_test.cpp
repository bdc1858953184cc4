// The heap search against the plain list scan: same result, same Parent links and the same
// F, G, H on every node, on real roads (a table of layouts and random ones), on random grids
// in both modes and over consecutive searches; and the edge cases of the search itself.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/path/astar.h"
#include "support/board_fixture.h"
#include "support/list_scan_astar.h"

namespace {

using AStar::AStarWrapper;
using AStar::Point;
using AStar::PointGrid;
using R = proto::TowerReference;

// The first difference in search state between two equal-shaped grids, or empty.
std::string SearchStateDiff(const PointGrid& a, const PointGrid& b) {
  for (int x = 0; x < a.Columns(); ++x)
    for (int y = 0; y < a.Rows(); ++y) {
      const Point* p = a.Get(x, y).get();
      const Point* q = b.Get(x, y).get();
      auto parent = [](const Point* n) { return n->Parent ? n->Parent->X * 1000 + n->Parent->Y : -1; };
      if (parent(p) != parent(q) || p->F != q->F || p->G != q->G || p->H != q->H) {
        std::ostringstream s;
        s << "[" << x << "," << y << "] parent " << parent(p) << " vs " << parent(q) << ", F " << p->F << " vs " << q->F
          << ", G " << p->G << " vs " << q->G;
        return s.str();
      }
    }
  return {};
}

// Runs both searches on twin grids and compares everything they leave.
void ExpectSameSearch(bool eight, PointGrid& fast, PointGrid& slow, int sx, int sy, int ex, int ey,
                      const std::string& label) {
  const int w = fast.Columns();
  const int h = fast.Rows();
  bool a = AStarWrapper::Instance().FindPath(eight, fast.Get(sx, sy).get(), fast.Get(ex, ey).get(), fast, w, h);
  bool b = support::ListScanFindPath(eight, slow.Get(sx, sy).get(), slow.Get(ex, ey).get(), slow, w, h);
  ASSERT_EQ(a, b) << label;
  ASSERT_EQ(SearchStateDiff(fast, slow), "") << label;
  if (a) {
    std::vector<Point*> pa, pb;
    ASSERT_TRUE(AStar::TracePath(fast.Get(sx, sy).get(), *fast.Get(ex, ey), w * h, pa)) << label;
    ASSERT_TRUE(AStar::TracePath(slow.Get(sx, sy).get(), *slow.Get(ex, ey), w * h, pb)) << label;
    ASSERT_EQ(pa.size(), pb.size()) << label;
  }
}

// A road search from the start to the base on a built board, then one from a random
// walkable cell, on twin grids.
void CompareOnBoard(support::BoardWorld& w, std::mt19937& rng, const std::string& label) {
  w.Build();
  PointGrid twin = support::CopyGrid(w.road);
  ExpectSameSearch(false, w.road, twin, 0, 1, 131, 1, label + " start to base");
  std::vector<std::pair<int, int>> walkable;
  for (int x = 0; x < w.road.Columns(); ++x)
    for (int y = 0; y < w.road.Rows(); ++y)
      if (!w.road.Get(x, y)->IsWall) walkable.emplace_back(x, y);
  auto [sx, sy] = walkable[std::uniform_int_distribution<std::size_t>(0, walkable.size() - 1)(rng)];
  ExpectSameSearch(false, w.road, twin, sx, sy, 131, 1, label + " again from a walkable cell");
}

TEST(AStarMatchesListScan, TableOfLayouts) {
  struct Tower {
    int box, column, row;
    bool passable;
  };
  struct Layout {
    const char* name;
    std::vector<Tower> towers;
  };
  const Layout layouts[] = {
      {"empty", {}},
      {"one of each", {{1, 4, 0, false}, {2, 7, 0, false}, {3, 12, 0, false}, {4, 16, 0, false}, {5, 19, 0, false},
                       {6, 23, 0, false}}},
      {"stairs", {{6, 10, 0, false}, {4, 11, 0, false}, {1, 12, 0, false}, {6, 20, 0, false}, {6, 20, 3, false}}},
      {"overhang", {{1, 10, 0, false}, {5, 10, 1, false}, {3, 14, 3, false}}},
      {"passable wall", {{6, 10, 0, false}, {6, 11, 0, true}, {2, 15, 0, true}}},
      {"closed off", {{6, 31, 0, false}, {6, 31, 3, false}, {6, 31, 6, false}, {6, 31, 9, false},
                      {6, 31, 12, false}, {6, 31, 15, false}}},
  };
  std::mt19937 rng(17);
  for (const auto& l : layouts) {
    support::BoardWorld w;
    for (const auto& t : l.towers) {
      if (t.passable)
        ASSERT_TRUE(w.Place(t.box, t.column, t.row, {0}));
      else
        ASSERT_TRUE(w.Place(t.box, t.column, t.row)) << l.name;
    }
    CompareOnBoard(w, rng, l.name);
  }
}

TEST(AStarMatchesListScan, RandomLayouts) {
  std::mt19937 rng(20261227);
  for (int n = 0; n < 300; ++n) {
    support::BoardWorld w;
    w.RandomLayout(rng, std::uniform_int_distribution<int>(0, 60)(rng), 0.15);
    CompareOnBoard(w, rng, "layout " + std::to_string(n));
    if (HasFatalFailure()) return;
  }
}

TEST(AStarMatchesListScan, RandomGridsBothModes) {
  std::mt19937 rng(42);
  for (int n = 0; n < 300; ++n) {
    const int w = std::uniform_int_distribution<int>(1, 40)(rng);
    const int h = std::uniform_int_distribution<int>(1, 30)(rng);
    std::bernoulli_distribution wall(std::uniform_real_distribution<double>(0.0, 0.5)(rng));
    PointGrid grid(w, h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        auto p = std::make_shared<Point>();
        p->X = x;
        p->Y = y;
        p->IsWall = wall(rng);
        grid.Set(x, y, p);
      }
    PointGrid twin = support::CopyGrid(grid);
    const bool eight = n % 2 == 1;
    std::uniform_int_distribution<int> rx(0, w - 1), ry(0, h - 1);
    // Three searches in a row: later ones start from the state the earlier ones left.
    for (int q = 0; q < 3; ++q) {
      ExpectSameSearch(eight, grid, twin, rx(rng), ry(rng), rx(rng), ry(rng),
                       "grid " + std::to_string(n) + " query " + std::to_string(q));
      if (HasFatalFailure()) return;
    }
  }
}

// A small open grid of w x h points.
PointGrid OpenGrid(int w, int h) {
  PointGrid g(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      auto p = std::make_shared<Point>();
      p->X = x;
      p->Y = y;
      g.Set(x, y, p);
    }
  return g;
}

TEST(AStar, StartEqualToEndExploresAndFails) {
  PointGrid g = OpenGrid(5, 4);
  Point* s = g.Get(2, 2).get();
  EXPECT_FALSE(AStarWrapper::Instance().FindPath(false, s, s, g, 5, 4));
  // Everything reachable was reached.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y)
      if (g.Get(x, y).get() != s) {
        EXPECT_NE(g.Get(x, y)->Parent, nullptr) << x << "," << y;
      }
}

TEST(AStar, UnreachableEndFailsAndKeepsTheLinksItMade) {
  PointGrid g = OpenGrid(6, 3);
  for (int y = 0; y < 3; ++y) g.Get(3, y)->IsWall = true;
  EXPECT_FALSE(AStarWrapper::Instance().FindPath(false, g.Get(0, 0).get(), g.Get(5, 0).get(), g, 6, 3));
  EXPECT_EQ(g.Get(2, 2)->Parent != nullptr, true);
  EXPECT_EQ(g.Get(4, 0)->Parent, nullptr);
}

TEST(AStar, StartMayBeAWallAndWallsAreNeverEntered) {
  PointGrid g = OpenGrid(4, 1);
  g.Get(0, 0)->IsWall = true;
  EXPECT_TRUE(AStarWrapper::Instance().FindPath(false, g.Get(0, 0).get(), g.Get(3, 0).get(), g, 4, 1));
  g.Get(2, 0)->IsWall = true;
  g.Get(3, 0)->Parent = nullptr;
  EXPECT_FALSE(AStarWrapper::Instance().FindPath(false, g.Get(0, 0).get(), g.Get(3, 0).get(), g, 4, 1));
  EXPECT_EQ(g.Get(3, 0)->Parent, nullptr);
}

TEST(AStar, DiagonalBetweenTwoWallsIsOfferedButNotAtTheEdge) {
  PointGrid g = OpenGrid(3, 3);
  g.Get(1, 0)->IsWall = true;
  g.Get(0, 1)->IsWall = true;
  // From [0, 0] the only way out is the diagonal between the two walls.
  EXPECT_TRUE(AStarWrapper::Instance().FindPath(true, g.Get(0, 0).get(), g.Get(2, 2).get(), g, 3, 3));
  EXPECT_EQ(g.Get(1, 1)->Parent, g.Get(0, 0).get());
  EXPECT_FLOAT_EQ(g.Get(1, 1)->G, std::sqrt(2.0f));
  auto around = AStarWrapper::GetSurroundPoints(true, *g.Get(0, 0), g, 3, 3);
  EXPECT_EQ(around, (std::vector<Point*>{g.Get(1, 1).get()}));
  // On the top edge no up-diagonal: up itself is outside the map.
  around = AStarWrapper::GetSurroundPoints(true, *g.Get(1, 2), g, 3, 3);
  EXPECT_EQ(around, (std::vector<Point*>{g.Get(1, 1).get(), g.Get(0, 2).get(), g.Get(2, 2).get(), g.Get(2, 1).get()}));
}

TEST(AStar, StopsWhenTheEndIsFirstDiscovered) {
  // Two ways round a wall; the end is discovered from the first node that touches it.
  PointGrid g = OpenGrid(3, 3);
  g.Get(1, 1)->IsWall = true;
  ASSERT_TRUE(AStarWrapper::Instance().FindPath(false, g.Get(0, 1).get(), g.Get(2, 1).get(), g, 3, 3));
  // Up is tried before down: the route goes over the wall.
  std::vector<Point*> route;
  ASSERT_TRUE(AStar::TracePath(g.Get(0, 1).get(), *g.Get(2, 1), 9, route));
  EXPECT_EQ(route, (std::vector<Point*>{g.Get(2, 2).get(), g.Get(1, 2).get(), g.Get(0, 2).get()}));
  // The lower way got as far as [2, 0] (as cheap, entered later) and was not looked at again.
  EXPECT_EQ(g.Get(2, 0)->Parent, g.Get(1, 0).get());
  EXPECT_EQ(g.Get(2, 1)->Parent, g.Get(2, 2).get());
}

TEST(AStar, ListOperations) {
  PointGrid g = OpenGrid(3, 1);
  Point* a = g.Get(0, 0).get();
  Point* b = g.Get(1, 0).get();
  Point* c = g.Get(2, 0).get();
  a->F = 3;
  b->F = 2;
  c->F = 2;
  EXPECT_EQ(AStarWrapper::FindMinFOfPoint({a, b, c}), b);  // the first of equals
  EXPECT_EQ(AStarWrapper::FindMinFOfPoint({}), nullptr);
  std::vector<Point*> src{a, b, c};
  AStarWrapper::PointFilter(src, {c, a});
  EXPECT_EQ(src, (std::vector<Point*>{b}));
  b->G = 1.5f;
  EXPECT_FLOAT_EQ(AStarWrapper::CalcG(*c, *b), 2.5f);
  c->Parent = b;
  AStarWrapper::CalcF(*c, *a);
  EXPECT_FLOAT_EQ(c->H, 2.0f);
  EXPECT_FLOAT_EQ(c->F, 4.5f);
  c->UpdateParent(a, 1.0f);
  EXPECT_EQ(c->Parent, a);
  EXPECT_FLOAT_EQ(c->F, 3.0f);
}

TEST(AStar, BadInputsFailWithoutReadingOutsideTheMap) {
  PointGrid g = OpenGrid(4, 4);
  Point stray;
  stray.X = 9;
  stray.Y = 9;
  auto& a = AStarWrapper::Instance();
  EXPECT_FALSE(a.FindPath(false, &stray, g.Get(3, 3).get(), g, 4, 4));
  EXPECT_FALSE(a.FindPath(false, nullptr, g.Get(3, 3).get(), g, 4, 4));
  EXPECT_FALSE(a.FindPath(false, g.Get(0, 0).get(), &stray, g, 4, 4));
  // A size larger than the map is bounded by the map; a hole in the map is no node.
  g.Set(1, 0, nullptr);
  EXPECT_TRUE(a.FindPath(true, g.Get(0, 0).get(), g.Get(3, 3).get(), g, 100, 100));
  EXPECT_FALSE(a.FindPath(false, g.Get(0, 0).get(), g.Get(3, 3).get(), g, 0, 4));
}

TEST(AStar, TracePathIsCappedAgainstStaleLoops) {
  PointGrid g = OpenGrid(3, 1);
  Point* s = g.Get(0, 0).get();
  Point* a = g.Get(1, 0).get();
  Point* b = g.Get(2, 0).get();
  a->Parent = b;
  b->Parent = a;  // a loop that never meets the start
  std::vector<Point*> out;
  EXPECT_FALSE(AStar::TracePath(s, *b, 3, out));
  EXPECT_TRUE(out.empty());
  a->Parent = nullptr;
  EXPECT_FALSE(AStar::TracePath(s, *b, 3, out));
  a->Parent = s;
  ASSERT_TRUE(AStar::TracePath(s, *b, 3, out));
  EXPECT_EQ(out, (std::vector<Point*>{a}));
}

TEST(AStar, OneInstanceForEveryThread) {
  AStarWrapper* here = &AStarWrapper::Instance();
  AStarWrapper* there = nullptr;
  std::thread t([&] { there = &AStarWrapper::Instance(); });
  t.join();
  EXPECT_EQ(here, there);
}

}  // namespace
