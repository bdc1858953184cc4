// Ladders: where the builder puts them, their run extents, the blocks they displace and give
// back, claimed ladders turning solid, and the per-frame occupancy marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/board_fixture.h"

namespace {

using support::BoardWorld;
using support::Picture;
using R = proto::TowerReference;

// A bare tower block written straight into the grid (for cells layouts may not use).
Block* PutBlock(BoardWorld& w, int column, int row) {
  engine::Node* n = engine::Node::Create("0", w.towersChild);
  Block* b = n->AddComponent<Block>();
  b->IsTower = true;
  w.grid.Set(column, row, b);
  return b;
}

TEST(Ladder, StackedPairHoldsItsRunsTopAndBottom) {
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 10, 0));    // rows 0-1 at column 10
  ASSERT_TRUE(w.Place(R::ThreeRowsOneColumn, 11, 0));  // a wall of five at column 11
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 11, 3));
  w.Build();
  // Column 9 is read before the ladders of column 10 stand: only its foot gets one.
  EXPECT_EQ(w.TowerPicture(9, 12, 0, 5), Picture({"....", "..T.", ".LT.", ".LT.", ".TT.", "LTT."}));
  for (int row : {2, 3}) {
    const auto& p = w.waypoints.Get(10, row);
    EXPECT_TRUE(p->IsLadder);
    EXPECT_EQ(p->HighestLadderPositionY, 120.0f) << row;
    EXPECT_EQ(p->LowestLadderPositionY, 80.0f) << row;
  }
  // Cells without a ladder hold 0 in both.
  EXPECT_EQ(w.waypoints.Get(10, 4)->HighestLadderPositionY, 0.0f);
  EXPECT_EQ(w.waypoints.Get(10, 4)->LowestLadderPositionY, 0.0f);
  EXPECT_TRUE(w.waypoints.Get(9, 0)->IsLadder);
  EXPECT_EQ(w.waypoints.Get(9, 0)->HighestLadderPositionY, 0.0f);
  EXPECT_EQ(w.waypoints.Get(9, 0)->LowestLadderPositionY, 0.0f);
}

TEST(Ladder, RunStartingAtRowOneHasItsOwnBottom) {
  // Ladders at rows 1 and 2 over a tower at row 0: the run's bottom is row 1 (y 40). A scan
  // that stops above row 0 would leave the old value (0) and count the ground as ladder.
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 10, 0));
  ASSERT_TRUE(w.Place(R::ThreeRowsOneColumn, 11, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 11, 3));
  w.Build();
  EXPECT_EQ(w.TowerPicture(10, 11, 0, 3), Picture({".T", "LT", "LT", "TT"}));
  for (int row : {1, 2}) {
    EXPECT_EQ(w.waypoints.Get(10, row)->LowestLadderPositionY, 40.0f) << row;
    EXPECT_EQ(w.waypoints.Get(10, row)->HighestLadderPositionY, 80.0f) << row;
  }
}

TEST(Ladder, NeverInColumnZeroButInColumnThirtyOne) {
  BoardWorld w;
  PutBlock(w, 1, 0);
  PutBlock(w, 1, 1);
  PutBlock(w, 32, 0);
  PutBlock(w, 32, 1);
  w.Build();
  EXPECT_FALSE(w.waypoints.Get(0, 0)->IsLadder);
  EXPECT_TRUE(w.waypoints.Get(31, 0)->IsLadder);
  ASSERT_EQ(w.builder.ladders.size(), 1u);
  EXPECT_EQ(w.builder.ladders[0].point->X, 31);
}

TEST(Ladder, NeedsOpenCellsLeftAndAbove) {
  BoardWorld w;
  // Four walls two cells high; only the one with a passable tower on its left gets a ladder.
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 10, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 8, 0));  // solid left of the foot
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 15, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 14, 0));  // the foot itself is a tower
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 20, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 18, 0, {0}));  // passable left of the foot: open
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 25, 0));
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 24, 1));  // a tower over the foot
  w.Build();
  EXPECT_EQ(w.TowerPicture(8, 25, 0, 1), Picture({"..T....T....T...TT", "T.T...TT..tLT....T"}));
  std::vector<int> ladderColumns;
  for (const auto& l : w.builder.ladders) ladderColumns.push_back(l.point->X * 100 + l.point->Y);
  EXPECT_EQ(ladderColumns, (std::vector<int>{1900}));
}

TEST(Ladder, OneLadderPerWaypoint) {
  BoardWorld w;
  w.Build();
  const auto& p = w.waypoints.Get(12, 0);
  w.builder.SetLadder(p);
  w.builder.SetLadder(p);
  EXPECT_EQ(w.builder.ladders.size(), 1u);
  EXPECT_EQ(w.towersChild->ChildCount(), 1u);
  EXPECT_EQ(w.towersChild->Child(0)->Name(), "FirstLadder");
  EXPECT_EQ(w.towersChild->Child(0)->LocalPosition(), p->Position);
}

// A passable one-cell tower in front of a wall of two: the ladder stands on the passable
// cell and displaces its block.
struct PassableFoot : ::testing::Test {
  void SetUp() override {
    foot = w.Place(R::OneRowOneColumn, 10, 0, {0});
    ASSERT_TRUE(foot);
    ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 11, 0));
    w.Build();
  }
  BoardWorld w;
  support::PlacedTower* foot = nullptr;
};

TEST_F(PassableFoot, LadderDisplacesTheBlockAndTheNextBuildGivesItBack) {
  Block* ladder = w.grid.Get(10, 0).Get();
  ASSERT_TRUE(ladder && ladder->IsLadder);
  ASSERT_EQ(w.builder.throughTowers.size(), 1u);
  EXPECT_EQ(w.builder.throughTowers[0].block.Get(), foot->cells[0]);
  // The road runs through the passable cell under the ladder.
  EXPECT_FALSE(w.builder.SolidRoadCell(41, 1));
  EXPECT_FALSE(w.road.Get(41, 1)->IsWall);

  w.Build();
  EXPECT_FALSE(ladder->IsAlive());  // cleared
  Block* again = w.grid.Get(10, 0).Get();
  EXPECT_TRUE(again && again->IsLadder && again != ladder);
  ASSERT_EQ(w.builder.throughTowers.size(), 1u);
  EXPECT_EQ(w.builder.throughTowers[0].block.Get(), foot->cells[0]);  // given back, then displaced again

  w.builder.RecoverBlocks();
  EXPECT_EQ(w.grid.Get(10, 0).Get(), foot->cells[0]);
}

TEST_F(PassableFoot, EndOfPassableSpellMakesTheCellSolidInTheNextRoad) {
  // The spell ends: the tower's block turns solid while the ladder still stands on it.
  foot->cells[0]->IsThrough = false;
  w.Build();
  for (int x = 41; x <= 44; ++x)
    for (int y = 1; y <= 4; ++y) {
      EXPECT_TRUE(w.builder.SolidRoadCell(x, y)) << x << "," << y;
      EXPECT_TRUE(w.road.Get(x, y)->IsWall) << x << "," << y;
    }
  EXPECT_EQ(w.grid.Get(10, 0).Get(), foot->cells[0]);  // no ladder on a solid cell
  EXPECT_TRUE(w.builder.throughTowers.empty());
}

TEST_F(PassableFoot, ReplacedGridForgetsDisplacedBlocks) {
  // A layout build: new empty grid, towers written, then recover and clear.
  w.grid = BattleSystem::TowerGrid(Define::GridWidth, Define::GridHeight);
  w.builder.RecoverBlocks();
  w.builder.ClearLadders();
  EXPECT_FALSE(w.grid.Get(10, 0).Get());
  EXPECT_TRUE(w.builder.throughTowers.empty());
}

TEST_F(PassableFoot, TowerLandedOnTheLadderCellIsKept) {
  // A tower falls through the ladder cell and lands there, writing its own block over it.
  Block* landed = PutBlock(w, 10, 0);
  w.Build();
  EXPECT_EQ(w.grid.Get(10, 0).Get(), landed);
  EXPECT_TRUE(w.builder.SolidRoadCell(41, 1));
}

TEST(Ladder, ClaimedLadderIsSolidInTheNextRoad) {
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::TwoRowsOneColumn, 10, 0));
  w.Build();
  Block* ladder = w.grid.Get(9, 0).Get();
  ASSERT_TRUE(ladder && ladder->IsLadder);
  EXPECT_FALSE(w.builder.SolidRoadCell(37, 1));
  ladder->IsMonster = true;  // a ladder monster claimed it
  w.Build();
  for (int x = 37; x <= 40; ++x)
    for (int y = 1; y <= 4; ++y) EXPECT_TRUE(w.builder.SolidRoadCell(x, y)) << x << "," << y;
  Block* fresh = w.grid.Get(9, 0).Get();
  ASSERT_TRUE(fresh && fresh->IsLadder && fresh != ladder);
  EXPECT_FALSE(fresh->IsMonster);
  // The marks give it back while the piece stands there; without a piece it is free again.
  const engine::Vec3 piece = w.waypoints.Get(9, 0)->Position;
  w.builder.MarkOccupancy(std::span<const engine::Vec3>(&piece, 1));
  EXPECT_TRUE(fresh->IsMonster);
  EXPECT_TRUE(w.waypoints.Get(9, 0)->IsMonster);
  w.builder.MarkOccupancy({});
  EXPECT_FALSE(fresh->IsMonster);
  EXPECT_FALSE(w.waypoints.Get(9, 0)->IsMonster);
}

TEST(Occupancy, ReachIsTwentyBothWaysBoundsIncluded) {
  BoardWorld w;
  ASSERT_TRUE(w.Place(R::OneRowOneColumn, 14, 0));
  w.Build();
  // Waypoint [12, 1] is at (400, 40); [13, 1] at (440, 40).
  const std::vector<engine::Vec3> pieces = {
      {420.0f, 60.0f, 0.0f},                                   // corner of [12,1], [13,1], [12,2], [13,2]
      {440.0f, 0.0f, 0.0f},                                    // on [13, 0]
      {480.0f, 0.0f, 0.0f},                                    // on the tower cell [14, 0]: not marked
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},  // nowhere
      {1e30f, -1e30f, 0.0f},
  };
  w.builder.MarkOccupancy(pieces);
  std::vector<std::pair<int, int>> marked;
  for (int x = 0; x < Define::GridWidth; ++x)
    for (int y = 0; y < Define::GridHeight; ++y)
      if (w.waypoints.Get(x, y)->IsMonster) marked.emplace_back(x, y);
  const std::vector<std::pair<int, int>> expected = {{12, 1}, {12, 2}, {13, 0}, {13, 1}, {13, 2}};
  EXPECT_EQ(marked, expected);
}

}  // namespace
