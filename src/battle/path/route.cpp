#include "battle/path/route.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "battle/board/board_geometry.h"
#include "framework/core/define_board.h"
#include "framework/core/mdebug.h"

namespace AStar {

namespace {

// Beyond this a point is nowhere near the board (NaN included).
constexpr float kFarAway = 1e6f;

// PVE lanes may turn early when the row is a multiple of this, by a margin drawn from
// [kLaneTurnDrawLow, kLaneTurnDrawHigh] rows.
constexpr int kLaneTurnEvery = 10;
constexpr int kLaneTurnDrawLow = 10;
constexpr int kLaneTurnDrawHigh = Define::RoadGridHeight - 1;
// The lane turns down at row (RoadGridHeight - 2 - margin) and up below row (margin + 2).
constexpr int kLaneTopMargin = Define::RoadGridHeight - 2;
constexpr int kLaneBottomMargin = 2;
// A lane from row 0 would leave the grid at once (its next row is -1) and no flight path
// could ever be found; the lowest start is row 1.
constexpr int kLowestFlightRow = 1;

}  // namespace

void ReduceToWaypoints(std::span<Point* const> roadPath, const PointGrid& waypoints, std::vector<Point*>& out) {
  out.clear();
  const float reach = Board::kWaypointReach;
  for (const Point* p : roadPath) {
    if (!p) continue;
    const float px = p->Position.x;
    const float py = p->Position.y;
    if (!(std::abs(px) < kFarAway && std::abs(py) < kFarAway)) continue;
    // Columns and rows whose centres lie within reach (one of each but on a boundary); the
    // waypoints' own positions decide.
    const int cLo = std::max(static_cast<int>(std::ceil((px - reach - Board::kTowerOriginX) / Define::PerGridWidth)), 0);
    const int cHi = std::min(static_cast<int>(std::floor((px + reach - Board::kTowerOriginX) / Define::PerGridWidth)),
                             waypoints.Columns() - 1);
    const int rLo = std::max(static_cast<int>(std::ceil((py - reach - Board::kTowerOriginY) / Define::PerGridHeight)), 0);
    const int rHi = std::min(static_cast<int>(std::floor((py + reach - Board::kTowerOriginY) / Define::PerGridHeight)),
                             waypoints.Rows() - 1);
    for (int i = cLo; i <= cHi; ++i) {
      for (int j = rLo; j <= rHi; ++j) {
        const auto* cell = waypoints.At(i, j);
        Point* w = cell ? cell->get() : nullptr;
        if (!w || std::abs(px - w->Position.x) > reach || std::abs(py - w->Position.y) > reach) continue;
        if (!out.empty() && out.back()->X == w->X && out.back()->Y == w->Y) continue;
        out.push_back(w);
      }
    }
  }
}

FlightLane BuildFlightLane(PointGrid& grid, int flyHeight, bool isPve, const std::function<int(int, int)>& randomRange) {
  const int w = grid.Columns();
  const int h = grid.Rows();
  FlightLane lane;
  int b = std::clamp(flyHeight, kLowestFlightRow, std::max(h - 1, kLowestFlightRow));
  if (b != flyHeight)
    MDebug::LogError(fmt::format("flight lane: fly_height {} outside the flight grid, flying at row {}", flyHeight, b));
  lane.startRow = b;
  std::vector<int> rowOf(static_cast<std::size_t>(std::max(w, 0)), -1);
  bool up = false;
  for (int i = 0; i < w && b >= 0 && b < h; ++i) {
    rowOf[i] = b;
    if (i == w - 1) lane.endRow = b;
    int r = 0;
    if (isPve && b % kLaneTurnEvery == 0 && randomRange) r = randomRange(kLaneTurnDrawLow, kLaneTurnDrawHigh);
    if (up) {
      b += 1;
      up = b <= kLaneTopMargin - r;
    } else {
      b -= 1;
      up = b < r + kLaneBottomMargin;
    }
  }
  // Every cell off the lane holds the same wall point: a search only reads a wall's IsWall,
  // and a grid of one point per cell would cost a flying monster about a megabyte.
  std::shared_ptr<Point> wall;
  for (int i = 0; i < w; ++i) {
    for (int j = 0; j < h; ++j) {
      auto* cell = grid.At(i, j);
      const bool open = rowOf[i] == j;
      // Lane cells are new points; a wall that is already a wall stays as it is.
      if (!open && *cell && (*cell)->IsWall) continue;
      if (!open) {
        if (!wall) {
          wall = std::make_shared<Point>();
          wall->IsWall = true;
          wall->X = -1;
          wall->Y = -1;
        }
        *cell = wall;
        continue;
      }
      auto p = std::make_shared<Point>();
      p->X = i;
      p->Y = j;
      p->Position = Board::FlightCellCentre(i, j);
      *cell = std::move(p);
    }
  }
  return lane;
}

}  // namespace AStar
