#pragma once
// Where the board's grids sit in the towers layer, and the cell of a board position.
// Board units: x right, y up; the origin is the centre of tower cell [2, 0], the ground cell
// of the first usable column (docs/battle.md has the reasons for each value).
#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "framework/core/define_board.h"

namespace Board {

// Tower and waypoint grid: cell [i, j] is centred at (40 i + kTowerOriginX, 40 j + kTowerOriginY).
inline constexpr float kTowerOriginX = -80.0f;
inline constexpr float kTowerOriginY = 0.0f;
// Road grid: cell [i, j] is centred at (10 i + kRoadOriginX, 10 j + kRoadOriginY).
inline constexpr float kRoadOriginX = -105.0f;
inline constexpr float kRoadOriginY = -25.0f;
// Flight grid: the road grid shifted 5 right and 5 up.
inline constexpr float kFlightOriginX = -100.0f;
inline constexpr float kFlightOriginY = -20.0f;

// A tower cell covers kRoadPerTower x kRoadPerTower road cells, starting one road cell in
// (road column 0 and road row 0 lie outside every tower cell).
inline constexpr int kRoadPerTower = Define::PerGridWidth / Define::RoadPerGridWidth;
inline constexpr int kRoadCellOffset = 1;
// The grid column of board x 0 (columns 0 and 1 are the entry zone).
inline constexpr int kBoardColumnOffset = 2;

// Columns and rows a tower may stand in: the 30 usable columns, and at most the row a new
// tower is made in (towers only fall from there).
inline constexpr int kFirstTowerColumn = kBoardColumnOffset;
inline constexpr int kLastTowerColumn = kBoardColumnOffset + Define::ValidGridWidth - 1;
inline constexpr int kTopTowerRow = Define::GridHeight - 2;

// Waypoints that can hold a ladder: never the entry column 0, the base column or the top row.
inline constexpr int kFirstLadderColumn = 1;
inline constexpr int kLastLadderColumn = Define::GridWidth - 2;
inline constexpr int kTopLadderRow = Define::GridHeight - 2;

// A position belongs to a waypoint when it lies within this distance in x and in y (bounds
// included): half a tower cell.
inline constexpr float kWaypointReach = Define::PerGridWidth / 2.0f;

// Where road monsters start and end, in road cells and waypoints.
inline constexpr int kRoadStartColumn = 0;
inline constexpr int kRoadEndColumn = Define::RoadGridWidth - 1;
inline constexpr int kRoadWalkRow = 1;
inline constexpr int kStartWaypointColumn = 0;
inline constexpr int kBaseWaypointColumn = Define::GridWidth - 1;

struct Cell {
  int column = 0;
  int row = 0;
  constexpr bool operator==(const Cell&) const = default;
};

// Nearest integer, halves to the even one; values outside int's range (and NaN) give
// kOffGrid, which lies outside every grid.
inline constexpr int kOffGrid = std::numeric_limits<int>::min() / 2;
inline int RoundHalfEven(double v) {
  if (!(v > -1e9 && v < 1e9)) return kOffGrid;
  double f = std::floor(v);
  double rest = v - f;
  long long r = static_cast<long long>(f);
  if (rest > 0.5 || (rest == 0.5 && (r % 2) != 0)) ++r;
  return static_cast<int>(r);
}

// The tower-grid cell of a board position.
inline Cell CellOfPosition(float x, float y) {
  int c = RoundHalfEven(static_cast<double>(x) / Define::PerGridWidth);
  int r = RoundHalfEven(static_cast<double>(y) / Define::PerGridHeight);
  return {c == kOffGrid ? kOffGrid : c + kBoardColumnOffset, r};
}

inline engine::Vec3 TowerCellCentre(int i, int j) {
  return {static_cast<float>(Define::PerGridWidth * i) + kTowerOriginX,
          static_cast<float>(Define::PerGridHeight * j) + kTowerOriginY, 0.0f};
}
inline engine::Vec3 RoadCellCentre(int i, int j) {
  return {static_cast<float>(Define::RoadPerGridWidth * i) + kRoadOriginX,
          static_cast<float>(Define::RoadPerGridHeight * j) + kRoadOriginY, 0.0f};
}
inline engine::Vec3 FlightCellCentre(int i, int j) {
  return {static_cast<float>(Define::RoadPerGridWidth * i) + kFlightOriginX,
          static_cast<float>(Define::RoadPerGridHeight * j) + kFlightOriginY, 0.0f};
}

// The first road column (row) under tower column (row) i.
inline constexpr int FirstRoadCellOf(int i) { return kRoadPerTower * i + kRoadCellOffset; }
// The tower column (row) over road column (row) r; -1 for road column (row) 0, which no
// tower cell covers.
inline constexpr int TowerCellOverRoad(int r) { return r < kRoadCellOffset ? -1 : (r - kRoadCellOffset) / kRoadPerTower; }

}  // namespace Board
