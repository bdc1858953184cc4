// The road builder: road cells (solid, walkable, open air) under each footprint and under
// passable cells, waypoint heights, and the row-1 road of an empty board.
#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace {

using support::BoardWorld;
using support::Picture;
using R = proto::TowerReference;

TEST(Road, EmptyBoardIsOneWalkableRow) {
  BoardWorld w;
  w.Build();
  for (int x = 0; x < Define::RoadGridWidth; ++x) {
    for (int y = 0; y < Define::RoadGridHeight; ++y) {
      const auto& p = w.road.Get(x, y);
      ASSERT_TRUE(p) << x << "," << y;
      EXPECT_EQ(p->IsWall, y != 1) << x << "," << y;
      EXPECT_EQ(p->X, x);
      EXPECT_EQ(p->Y, y);
      EXPECT_EQ(p->Position, Board::RoadCellCentre(x, y));
    }
  }
  for (int x = 0; x < Define::GridWidth; ++x) {
    for (int y = 0; y < Define::GridHeight; ++y) {
      const auto& wp = w.waypoints.Get(x, y);
      ASSERT_TRUE(wp);
      EXPECT_EQ(wp->Height, y + 1) << x << "," << y;
      EXPECT_FALSE(wp->IsLadder);
      EXPECT_EQ(wp->Position, engine::Vec3(40.0f * x - 80.0f, 40.0f * y, 0.0f));
    }
  }
  EXPECT_TRUE(w.builder.ladders.empty());
}

struct FootprintCase {
  const char* name;
  int boxType;
  int x0, x1, y1;  // road window (rows 0..y1)
  std::string road;
  std::string towers;  // tower window columns 8..13, rows 0..3
};

class RoadOfFootprint : public ::testing::TestWithParam<FootprintCase> {};

TEST_P(RoadOfFootprint, CellByCell) {
  const auto& c = GetParam();
  BoardWorld w;
  ASSERT_TRUE(w.Place(c.boxType, 10, 0));
  w.Build();
  EXPECT_EQ(w.RoadPicture(c.x0, c.x1, 0, c.y1), c.road);
  EXPECT_EQ(w.TowerPicture(8, 13, 0, 3), c.towers);
  // Far from the tower the road is the ground row.
  EXPECT_FALSE(w.road.Get(5, 1)->IsWall);
  EXPECT_TRUE(w.road.Get(5, 2)->IsWall);
  EXPECT_FALSE(w.road.Get(120, 1)->IsWall);
}

INSTANTIATE_TEST_SUITE_P(
    Footprints, RoadOfFootprint,
    ::testing::Values(
        FootprintCase{"OneByOne", R::OneRowOneColumn, 39, 46, 6,
                      Picture({"........", ".oooooo.", ".o####o.", ".o####o.", ".o####o.", "oo####oo", "########"}),
                      Picture({"......", "......", "......", "..T..."})},
        FootprintCase{"OneByTwo", R::OneRowTwoColumns, 39, 50, 6,
                      Picture({"............", ".oooooooooo.", ".o########o.", ".o########o.", ".o########o.",
                               "oo########oo", "############"}),
                      Picture({"......", "......", "......", "..TT.."})},
        FootprintCase{"OneByFour", R::OneRowFourColumns, 35, 54, 6,
                      Picture({"....................", ".oooooooooooooooooo.", ".o################o.",
                               ".o################o.", ".o################o.", "oo################oo",
                               "####################"}),
                      Picture({"......", "......", "......", ".TTTT."})},
        // Two and three rows high: ladders at the wall's left foot, one per row but the top.
        FootprintCase{"TwoByOne", R::TwoRowsOneColumn, 39, 46, 10,
                      Picture({"........", ".oooooo.", ".o####o.", ".o####o.", ".o####o.", ".o####o.", ".o####o.",
                               ".o####o.", ".o####o.", "oo####oo", "########"}),
                      Picture({"......", "......", "..T...", ".LT..."})},
        FootprintCase{"TwoByTwo", R::TwoRowsTwoColumns, 39, 50, 10,
                      Picture({"............", ".oooooooooo.", ".o########o.", ".o########o.", ".o########o.",
                               ".o########o.", ".o########o.", ".o########o.", ".o########o.", "oo########oo",
                               "############"}),
                      Picture({"......", "......", "..TT..", ".LTT.."})},
        FootprintCase{"ThreeByOne", R::ThreeRowsOneColumn, 39, 46, 14,
                      Picture({"........", ".oooooo.", ".o####o.", ".o####o.", ".o####o.", ".o####o.", ".o####o.",
                               ".o####o.", ".o####o.", ".o####o.", ".o####o.", ".o####o.", ".o####o.", "oo####oo",
                               "########"}),
                      Picture({"......", "..T...", ".LT...", ".LT..."})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Road, PassableCellIsNotSolid) {
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 10, 0, {0}));  // the lower cell is passable
  w.Build();
  EXPECT_EQ(w.RoadPicture(39, 46, 0, 10),
            Picture({"........", ".oooooo.", ".o####o.", ".o####o.", ".o####o.", ".o####o.", ".oooooo.", "........",
                     "........", "oooooooo", "########"}));
  // A passable cell is no wall foot: no ladder beside it.
  EXPECT_TRUE(w.builder.ladders.empty());
}

TEST(Road, SolidCellOfRoadColumnOneDoesNotFreeColumnZero) {
  BoardWorld w;
  // Tower column 0 is off limits to layouts; a block there shows the edge rule.
  engine::Node* n = engine::Node::Create("0", w.towersChild);
  Block* b = n->AddComponent<Block>();
  b->IsTower = true;
  w.grid.Set(0, 0, b);
  w.Build();
  EXPECT_EQ(w.RoadPicture(0, 6, 0, 6),
            Picture({".......", ".ooooo.", ".####o.", ".####o.", ".####o.", "o####oo", "#######"}));
}

TEST(Road, DestroyedBlockIsNoBlock) {
  BoardWorld w;
  auto* t = w.Place(R::OneRowOneColumn, 10, 0);
  ASSERT_TRUE(t);
  engine::Destroy(t->node);
  w.Build();
  EXPECT_FALSE(w.builder.SolidRoadCell(41, 1));
  EXPECT_FALSE(w.road.Get(41, 1)->IsWall);
}

struct HeightCase {
  int column, row, height;
};

TEST(Road, Heights) {
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::ThreeRowsOneColumn, 10, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 14, 0));
  ASSERT_TRUE(w.Place(R::OneRowTwoColumns, 14, 4));  // floating, over column 14 and 15
  w.Build();
  const HeightCase cases[] = {
      {10, 0, 0}, {10, 2, 0}, {10, 3, 1}, {10, 6, 4},  // on the tall tower
      {9, 0, 1},  {9, 1, 2},  {9, 5, 6},               // nothing under: y + 1
      {14, 0, 0}, {14, 1, 2}, {14, 3, 4},              // row 0 is not part of the scan
      {14, 4, 0}, {14, 5, 1}, {15, 3, 4}, {15, 7, 3},  // under and over the floating one
  };
  for (const auto& c : cases) EXPECT_EQ(w.waypoints.Get(c.column, c.row)->Height, c.height) << c.column << "," << c.row;
}

TEST(Road, WaypointTowerMarkStaysForTheBattle) {
  BoardWorld w;
  auto* t = w.Place(R::OneRowOneColumn, 10, 0);
  w.Build();
  EXPECT_TRUE(w.waypoints.Get(10, 0)->IsTower);
  engine::Destroy(t->node);
  w.Build();
  // The block is gone, the mark is not: the cell is neither solid nor open.
  EXPECT_TRUE(w.waypoints.Get(10, 0)->IsTower);
  EXPECT_FALSE(w.builder.SolidRoadCell(41, 1));
}

TEST(Road, RebuildsReuseThePointsUntilTheNextBattle) {
  BoardWorld w;
  w.Build();
  std::shared_ptr<AStar::Point> before = w.road.Get(50, 1);
  before->G = 7.0f;
  w.Place(R::OneRowOneColumn, 12, 0);
  w.Build();
  EXPECT_EQ(w.road.Get(50, 1), before);
  EXPECT_EQ(before->G, 7.0f);  // search fields are left alone
  w.builder.isFirstCreateRoad = true;
  w.Build();
  EXPECT_NE(w.road.Get(50, 1), before);
  EXPECT_FALSE(w.builder.isFirstCreateRoad);
}

}  // namespace
