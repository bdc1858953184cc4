#pragma once
// What a monster makes of a search: the waypoints a road path crosses, and the flight lane a
// flying monster searches in.
#include <functional>
#include <span>
#include <vector>

#include "battle/path/astar.h"

namespace AStar {

// The waypoints (tower-grid cells) the road path crosses, in path order, without a waypoint
// twice in a row: each road point belongs to the waypoints within half a tower cell of it in
// x and in y (bounds included), taken column by column, row by row.
void ReduceToWaypoints(std::span<Point* const> roadPath, const PointGrid& waypoints, std::vector<Point*>& out);

struct FlightLane {
  int startRow = 0;  // fly_height as used (kept within the grid)
  int endRow = 0;    // the lane's row in the last column
};

// Lays a flying monster's zig-zag lane, one open cell per column from column 0 at
// `flyHeight`, and makes every other cell a wall, so nothing of an earlier lane stays open.
// The walls are one shared point (X and Y -1, never searched from): only lane cells are nodes
// of their own cell.
// `randomRange(lo, hi)` draws an integer in [lo, hi] (PVE only: the lane may turn early at
// each multiple of 10). The grid must have the flight grid's size.
FlightLane BuildFlightLane(PointGrid& grid, int flyHeight, bool isPve, const std::function<int(int, int)>& randomRange);

}  // namespace AStar
