/*
 * Searches outward from start by lowest F and leaves the route in the points: following Parent
 * back from end to start gives it in reverse. Each round closes one point, then opens or
 * re-parents its walkable neighbours. G, H, F and Parent are written into the map's own points and
 * not cleared first, so the G that start comes with is carried into the costs.
 */
#pragma once
// The plain A* the game's search must agree with: ordered open and closed lists, linear
// scans for the next node and for membership. Slow on purpose; the tests compare routes and
// node fields with it and the benchmark times against it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "battle/path/astar.h"

namespace support {

inline bool ListScanFindPath(bool isEightDirections, AStar::Point* start, AStar::Point* end, const AStar::PointGrid& map,
                             int mapWidth, int mapHeight) {
  using AStar::Point;
  auto at = [&](int x, int y) -> Point* { return map.Get(x, y).get(); };
  auto contains = [](const std::vector<Point*>& list, const Point* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
  };
  auto calcG = [](const Point& now, const Point& parent) {
    int dx = now.X - parent.X;
    int dy = now.Y - parent.Y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy)) + parent.G;
  };
  std::vector<Point*> open{start};
  std::vector<Point*> closed;
  while (!open.empty()) {
    Point* p = nullptr;
    float best = std::numeric_limits<float>::max();
    // Strict < gives a tie to the point opened first, so the order of open decides between equal
    // routes.
    for (Point* q : open)
      if (q->F < best) {
        best = q->F;
        p = q;
      }
    open.erase(std::find(open.begin(), open.end(), p));
    closed.push_back(p);

    const int x = p->X;
    const int y = p->Y;
    Point* up = y < mapHeight - 1 ? at(x, y + 1) : nullptr;
    Point* down = y >= 1 ? at(x, y - 1) : nullptr;
    Point* right = x < mapWidth - 1 ? at(x + 1, y) : nullptr;
    Point* left = x >= 1 ? at(x - 1, y) : nullptr;
    std::vector<Point*> around;
    for (Point* q : {up, down, left, right})
      if (q && !q->IsWall) around.push_back(q);
    if (isEightDirections) {
      // up, down, left and right are null only at the grid's edge, not at a wall, so a diagonal
      // may pass between two wall cells.
      Point* diag[4] = {up && left ? at(x - 1, y + 1) : nullptr, up && right ? at(x + 1, y + 1) : nullptr,
                        down && left ? at(x - 1, y - 1) : nullptr, down && right ? at(x + 1, y - 1) : nullptr};
      for (Point* q : diag)
        if (q && !q->IsWall) around.push_back(q);
    }
    std::erase_if(around, [&](Point* q) { return contains(closed, q); });

    for (Point* n : around) {
      if (!contains(open, n)) {
        n->Parent = p;
        n->H = static_cast<float>(std::abs(end->X - n->X) + std::abs(end->Y - n->Y));
        n->G = calcG(*n, *p);
        n->F = n->G + n->H;
        open.push_back(n);
      } else {
        float g = calcG(*n, *p);
        if (g < n->G) n->UpdateParent(p, g);
      }
    }
    // Stops once end is opened, before it is expanded. If start is end, the first round closes
    // that point for good and the result is false.
    if (contains(open, end)) return true;
  }
  return false;
}

}  // namespace support
