#pragma once
// A* over a grid of points: walking monsters on the road grid (four directions), flying
// monsters on their own grid (eight). A search marks its route in the nodes' Parent links;
// the caller follows them from the end back to the start (TracePath).
//
// The expansion order is that of a plain open-list scan: the lowest F first, ties to the node
// that entered the open list first, neighbours up, down, left, right, then the diagonals, and
// the search stops as soon as the end enters the open list. A binary heap keyed by
// (F, entry order) gives the same routes without the scan's quadratic cost.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "battle/hubs/grid.h"
#include "engine/core/math.h"

namespace AStar {

class Point {
 public:
  // ---- Search fields: left by the last search that reached the node, never reset.
  // The node this one is reached from; a point of the same grid.
  Point* Parent = nullptr;
  float F = 0.0f;  // G + H
  float G = 0.0f;  // cost from the start along Parent links
  float H = 0.0f;  // Manhattan estimate to the end
  int X = 0;       // column in its grid
  int Y = 0;       // row in its grid
  bool IsWall = false;

  // ---- Board fields, written by the road builder (waypoints: the tower-grid cells).
  engine::Vec3 Position;
  int Height = 0;  // waypoints: cells down to the nearest solid cell
  bool IsLadder = false;
  bool IsTower = false;
  bool IsMonster = false;
  bool IsFalling = false;
  float HighestLadderPositionY = 0.0f;
  float LowestLadderPositionY = 0.0f;

  void UpdateParent(Point* parent, float g) {
    Parent = parent;
    G = g;
    F = H + g;
  }
};

using PointGrid = Grid<std::shared_ptr<Point>>;

// A lazily made single instance; the lock is taken on every call.
template <class T>
class AStarSingleton {
 public:
  static T& Instance() {
    std::lock_guard<std::mutex> lock(locker);
    if (!instance) instance = std::make_unique<T>();
    return *instance;
  }

 protected:
  AStarSingleton() = default;

 private:
  static inline std::unique_ptr<T> instance;
  static inline std::mutex locker;
};

class AStarWrapper : public AStarSingleton<AStarWrapper> {
 public:
  // True when a route from `start` to `end` was found: follow `end`'s Parent links back to
  // `start`. Both must be the nodes of `map` at their own X, Y; a cell without a node counts
  // as outside the map, and the map's own size bounds mapWidth and mapHeight.
  bool FindPath(bool isEightDirections, Point* start, Point* end, const PointGrid& map, int mapWidth, int mapHeight);

  // The plain list operations the search is defined by (the tests' reference uses them).
  // The open node with the lowest F, the first of equals; null for an empty list.
  static Point* FindMinFOfPoint(const std::vector<Point*>& openList);
  // The enterable neighbours of `point`: up, down, left, right, then (eight directions)
  // up-left, up-right, down-left, down-right, each diagonal only when both straight
  // neighbours beside it lie inside the map, walls or not.
  static std::vector<Point*> GetSurroundPoints(bool isEightDirections, const Point& point, const PointGrid& map,
                                               int mapWidth, int mapHeight);
  // Drops from `src` every node of `closeList`.
  static void PointFilter(std::vector<Point*>& src, const std::vector<Point*>& closeList);
  // Euclidean step from `parent` plus parent's G.
  static float CalcG(const Point& now, const Point& parent);
  // H = Manhattan distance to `end`; G from now's Parent (0 without one); F = G + H.
  static void CalcF(Point& now, const Point& end);

 private:
  static constexpr std::uint8_t kNone = 0, kOpen = 1, kClosed = 2;

  void Prepare(std::size_t cells);
  bool Less(std::int32_t a, std::int32_t b) const;
  void Push(std::int32_t cell);
  std::int32_t Pop();
  void SiftUp(std::size_t at);
  void SiftDown(std::size_t at);
  std::uint8_t StateOf(std::int32_t cell) const { return stamp_[cell] == generation_ ? state_[cell] : kNone; }

  // Per-cell search state, reused between searches; a cell's entries count only when its
  // stamp is the current generation.
  std::vector<std::uint32_t> stamp_;
  std::vector<std::uint8_t> state_;
  std::vector<std::uint32_t> order_;   // when the cell entered the open list
  std::vector<std::int32_t> heapAt_;   // the cell's index in heap_
  std::vector<float> key_;             // the node's F, copied for the heap
  std::vector<Point*> node_;
  std::vector<std::int32_t> heap_;
  std::uint32_t generation_ = 0;
  std::uint32_t nextOrder_ = 0;
};

// The route a search left into `out`: from end.Parent back to (without) `start`, end side
// first, stopping at `start` by identity. False (out empty) when the links break off or run
// longer than `maxSteps`: stale links from older searches can form a loop, and the grid's
// cell count bounds every real route.
bool TracePath(const Point* start, const Point& end, int maxSteps, std::vector<Point*>& out);

}  // namespace AStar
