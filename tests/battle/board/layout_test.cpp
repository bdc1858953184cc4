// Layout entries against the grid: the cell of a position, footprints at the drag's limits,
// and bad entries (overlapping, outside the grid, unknown footprint) skipped and logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "framework/core/global.h"
#include "support/board_fixture.h"

namespace {

using Board::Cell;
using Board::LayoutEntry;
using R = proto::TowerReference;

struct PositionCase {
  float x, y;
  Cell cell;
};

TEST(BoardGeometry, CellOfPositionRoundsHalvesToEven) {
  const PositionCase cases[] = {
      {0, 0, {2, 0}},       {20, 0, {2, 0}},     {60, 0, {4, 0}},     {19.9f, 0, {2, 0}}, {20.1f, 0, {3, 0}},
      {-20, 0, {2, 0}},     {-60, 0, {0, 0}},    {-80, 0, {0, 0}},    {1200, 0, {32, 0}}, {0, 20, {2, 0}},
      {0, 60, {2, 2}},      {0, 100, {2, 2}},    {0, 760, {2, 19}},   {0, -20, {2, 0}},   {0, -60, {2, -2}},
  };
  for (const auto& c : cases) EXPECT_EQ(Board::CellOfPosition(c.x, c.y), c.cell) << c.x << "," << c.y;
  EXPECT_LT(Board::CellOfPosition(std::numeric_limits<float>::quiet_NaN(), 0).column, 0);
  EXPECT_LT(Board::CellOfPosition(1e30f, 0).column, 0);
}

TEST(BoardGeometry, CellCentres) {
  EXPECT_EQ(Board::TowerCellCentre(2, 0), engine::Vec3(0, 0, 0));
  EXPECT_EQ(Board::TowerCellCentre(32, 20), engine::Vec3(1200, 800, 0));
  EXPECT_EQ(Board::RoadCellCentre(0, 1), engine::Vec3(-105, -15, 0));
  EXPECT_EQ(Board::RoadCellCentre(131, 1), engine::Vec3(1205, -15, 0));
  EXPECT_EQ(Board::FlightCellCentre(131, 83), engine::Vec3(1210, 810, 0));
  // Tower cell [i, j] covers road cells 4i+1..4i+4: their centres lie within the cell.
  for (int i = 0; i < Define::GridWidth; ++i)
    for (int k = 0; k < Board::kRoadPerTower; ++k) {
      const int r = Board::FirstRoadCellOf(i) + k;
      EXPECT_EQ(Board::TowerCellOverRoad(r), i);
      EXPECT_LE(std::abs(Board::RoadCellCentre(r, 1).x - Board::TowerCellCentre(i, 0).x), 15.0f);
    }
  EXPECT_EQ(Board::TowerCellOverRoad(0), -1);
}

struct EntryCase {
  const char* name;
  LayoutEntry entry;
  std::vector<Cell> cells;  // empty: refused
};

TEST(Layout, FootprintsAtTheDragLimits) {
  const EntryCase cases[] = {
      {"1x1 leftmost", {1, R::OneRowOneColumn, 0, 0}, {{2, 0}}},
      {"1x1 rightmost", {1, R::OneRowOneColumn, 29 * 40, 0}, {{31, 0}}},
      {"1x2 rightmost", {1, R::OneRowTwoColumns, 28 * 40, 0}, {{30, 0}, {31, 0}}},
      {"1x4 leftmost", {1, R::OneRowFourColumns, 1 * 40, 0}, {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {"1x4 rightmost", {1, R::OneRowFourColumns, 27 * 40, 0}, {{28, 0}, {29, 0}, {30, 0}, {31, 0}}},
      {"2x1 spawn", {1, R::TwoRowsOneColumn, 0, 720}, {{2, 18}, {2, 19}}},
      {"2x2 rightmost", {1, R::TwoRowsTwoColumns, 28 * 40, 0}, {{30, 0}, {31, 0}, {30, 1}, {31, 1}}},
      {"3x1 spawn", {1, R::ThreeRowsOneColumn, 40, 680}, {{3, 17}, {3, 18}, {3, 19}}},
      // Refused: past the drag limits, into the entry zone or the base column, above row 19.
      {"1x4 at column 0", {1, R::OneRowFourColumns, 0, 0}, {}},
      {"1x2 past the right", {1, R::OneRowTwoColumns, 29 * 40, 0}, {}},
      {"entry zone", {1, R::OneRowOneColumn, -40, 0}, {}},
      {"base column", {1, R::OneRowOneColumn, 30 * 40, 0}, {}},
      {"above the top", {1, R::TwoRowsOneColumn, 0, 760}, {}},
      {"below the ground", {1, R::OneRowOneColumn, 0, -40}, {}},
      {"far away", {1, R::OneRowOneColumn, 2000000000, -2000000000}, {}},
      {"unknown footprint", {1, 7, 0, 0}, {}},
      {"no footprint", {1, 0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    Board::LayoutCheck check;
    std::vector<Cell> cells;
    EXPECT_EQ(check.Accept(c.entry, &cells), !c.cells.empty()) << c.name;
    EXPECT_EQ(cells, c.cells) << c.name;
  }
}

TEST(Layout, BadEntriesAreSkippedAndLogged) {
  std::vector<std::string> errors;
  engine::log::SetEnabled(true);
  Global::IsShowLog = true;
  engine::log::SetSink([&](engine::log::Level level, std::string_view text) {
    if (level == engine::log::Level::Error) errors.emplace_back(text);
  });
  support::BoardWorld w;
  const LayoutEntry entries[] = {
      {1, R::TwoRowsTwoColumns, 10 * 40, 0},  // columns 12-13, rows 0-1
      {2, R::OneRowOneColumn, 11 * 40, 40},   // overlaps the first at [13, 1]
      {3, R::OneRowFourColumns, 0, 0},        // one cell in the entry zone
      {4, 9, 5 * 40, 0},                      // no such footprint
      {5, R::OneRowOneColumn, 12 * 40, 0},    // beside the first: fine
      {6, R::ThreeRowsOneColumn, 0, 18 * 40}, // reaches row 20
  };
  std::vector<int> placed;
  for (const auto& e : entries)
    if (w.PlaceEntry(e)) placed.push_back(e.towerId);
  engine::log::SetSink(nullptr);
  engine::log::SetEnabled(false);
  Global::IsShowLog = false;
  EXPECT_EQ(placed, (std::vector<int>{1, 5}));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("tower 2"), std::string::npos);
  EXPECT_NE(errors[0].find("overlaps"), std::string::npos);
  EXPECT_NE(errors[1].find("tower 3"), std::string::npos);
  EXPECT_NE(errors[2].find("unknown footprint 9"), std::string::npos);
  EXPECT_NE(errors[3].find("tower 6"), std::string::npos);
  // The refused entries left nothing in the grid; the road builds on what was accepted.
  w.Build();
  EXPECT_EQ(w.TowerPicture(11, 15, 0, 2), support::Picture({".....", ".TT..", "LTTT."}));
}

}  // namespace
