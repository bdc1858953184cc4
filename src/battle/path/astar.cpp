/*
 * Searches a grid for a route and leaves it as Parent links on the map's own points, which
 * TracePath then reads back from the end. FindPath numbers the cells and keeps the open ones in a
 * binary heap, with state, key and heap position in arrays beside it. Prepare has to run before
 * the first Push of a search, since it makes the entries of the last one stale. G, F and Parent
 * stay on the points afterwards, so a route must be read before another search writes over them.
 * The list-based helpers follow the same costs and tie rule, but FindPath does not call them.
 */
#include "battle/path/astar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include "framework/core/mdebug.h"

namespace AStar {

namespace {

// Straight and diagonal steps, computed as CalcG computes every step.
const float kStraightStep = std::sqrt(1.0f);
const float kDiagonalStep = std::sqrt(2.0f);

// The node of `map` at (x, y), or null outside (w, h) or in a cell without a node.
inline Point* NodeAt(const PointGrid& map, int x, int y) {
  const auto* cell = map.At(x, y);
  return cell ? cell->get() : nullptr;
}

}  // namespace

float AStarWrapper::CalcG(const Point& now, const Point& parent) {
  int dx = now.X - parent.X;
  int dy = now.Y - parent.Y;
  // The parent's G must be final before this is called: a diagonal step from a parent with G 2
  // gives about 3.41.
  return std::sqrt(static_cast<float>(dx * dx + dy * dy)) + parent.G;
}

void AStarWrapper::CalcF(Point& now, const Point& end) {
  now.H = static_cast<float>(std::abs(end.X - now.X) + std::abs(end.Y - now.Y));
  // G is needed before F is summed. A point without a parent counts as a start and gets 0.
  now.G = now.Parent ? CalcG(now, *now.Parent) : 0.0f;
  now.F = now.G + now.H;
}

Point* AStarWrapper::FindMinFOfPoint(const std::vector<Point*>& openList) {
  Point* best = nullptr;
  float bestF = std::numeric_limits<float>::max();
  for (Point* p : openList) {
    // The strict comparison keeps the first of equal points, the tie rule that Less reproduces
    // with order_. An empty list gives null.
    if (p->F < bestF) {
      best = p;
      bestF = p->F;
    }
  }
  return best;
}

std::vector<Point*> AStarWrapper::GetSurroundPoints(bool isEightDirections, const Point& point, const PointGrid& map,
                                                     int mapWidth, int mapHeight) {
  const int x = point.X;
  const int y = point.Y;
  auto inside = [&](int cx, int cy) -> Point* {
    return cx >= 0 && cy >= 0 && cx < mapWidth && cy < mapHeight ? NodeAt(map, cx, cy) : nullptr;
  };
  Point* up = y < mapHeight - 1 ? inside(x, y + 1) : nullptr;
  Point* down = y >= 1 ? inside(x, y - 1) : nullptr;
  Point* right = x < mapWidth - 1 ? inside(x + 1, y) : nullptr;
  Point* left = x >= 1 ? inside(x - 1, y) : nullptr;
  std::vector<Point*> out;
  auto add = [&](Point* p) {
    if (p && !p->IsWall) out.push_back(p);
  };
  add(up);
  add(down);
  add(left);
  add(right);
  if (isEightDirections) {
    // A diagonal needs both cells beside it to exist, but they may be walls, since walls are
    // dropped only in add.
    if (up && left) add(inside(x - 1, y + 1));
    if (up && right) add(inside(x + 1, y + 1));
    if (down && left) add(inside(x - 1, y - 1));
    if (down && right) add(inside(x + 1, y - 1));
  }
  return out;
}

void AStarWrapper::PointFilter(std::vector<Point*>& src, const std::vector<Point*>& closeList) {
  std::erase_if(src, [&](Point* p) { return std::find(closeList.begin(), closeList.end(), p) != closeList.end(); });
}

void AStarWrapper::Prepare(std::size_t cells) {
  // The arrays grow but never shrink, and a smaller map reuses them. Fresh stamps are 0 and a
  // running generation is at least 1, so untouched cells never look current.
  if (stamp_.size() < cells) {
    stamp_.assign(cells, 0);
    state_.assign(cells, kNone);
    order_.assign(cells, 0);
    heapAt_.assign(cells, -1);
    key_.assign(cells, 0.0f);
    node_.assign(cells, nullptr);
    generation_ = 0;
  }
  if (++generation_ == 0) {  // wrapped: old stamps could match again
    std::fill(stamp_.begin(), stamp_.end(), 0);
    generation_ = 1;
  }
  heap_.clear();
  nextOrder_ = 0;
}

bool AStarWrapper::Less(std::int32_t a, std::int32_t b) const {
  // Equal keys go to the cell pushed first. Without this the route among equal costs would depend
  // on the heap's layout.
  return key_[a] < key_[b] || (key_[a] == key_[b] && order_[a] < order_[b]);
}

void AStarWrapper::SiftUp(std::size_t at) {
  std::int32_t cell = heap_[at];
  while (at > 0) {
    std::size_t parent = (at - 1) / 2;
    if (!Less(cell, heap_[parent])) break;
    heap_[at] = heap_[parent];
    // heapAt_ must follow every move in the heap, because FindPath uses it to find an open cell
    // whose key has dropped.
    heapAt_[heap_[at]] = static_cast<std::int32_t>(at);
    at = parent;
  }
  heap_[at] = cell;
  heapAt_[cell] = static_cast<std::int32_t>(at);
}

void AStarWrapper::SiftDown(std::size_t at) {
  const std::size_t n = heap_.size();
  std::int32_t cell = heap_[at];
  for (;;) {
    std::size_t child = 2 * at + 1;
    if (child >= n) break;
    // The smaller child moves up, or the heap order would break between the two; the bound covers
    // a last parent with a single child.
    if (child + 1 < n && Less(heap_[child + 1], heap_[child])) ++child;
    if (!Less(heap_[child], cell)) break;
    heap_[at] = heap_[child];
    heapAt_[heap_[at]] = static_cast<std::int32_t>(at);
    at = child;
  }
  heap_[at] = cell;
  heapAt_[cell] = static_cast<std::int32_t>(at);
}

void AStarWrapper::Push(std::int32_t cell) {
  stamp_[cell] = generation_;
  state_[cell] = kOpen;
  order_[cell] = nextOrder_++;
  // Reads F from the point, so node_ and the point's costs must be set before the call.
  key_[cell] = node_[cell]->F;
  heap_.push_back(cell);
  SiftUp(heap_.size() - 1);
}

std::int32_t AStarWrapper::Pop() {
  std::int32_t top = heap_.front();
  std::int32_t last = heap_.back();
  heap_.pop_back();
  // Needs a heap that is not empty. When the popped cell was the last one, there is nothing to put
  // back at the root.
  if (!heap_.empty()) {
    heap_[0] = last;
    heapAt_[last] = 0;
    SiftDown(0);
  }
  state_[top] = kClosed;
  return top;
}

bool AStarWrapper::FindPath(bool isEightDirections, Point* start, Point* end, const PointGrid& map, int mapWidth,
                            int mapHeight) {
  const int w = std::min(mapWidth, map.Columns());
  const int h = std::min(mapHeight, map.Rows());
  if (!start || !end || w <= 0 || h <= 0) return false;
  // The start must be the very object the map holds, not just one with the same coordinates,
  // because neighbours are linked to it and TracePath stops by comparing pointers.
  if (start->X < 0 || start->Y < 0 || start->X >= w || start->Y >= h || NodeAt(map, start->X, start->Y) != start) {
    MDebug::LogError(fmt::format("AStar: the start ({}, {}) is not a node of the map", start->X, start->Y));
    return false;
  }
  // An end outside the map is never found; the search still runs as the list scan would.
  const bool endInMap = end->X >= 0 && end->Y >= 0 && end->X < w && end->Y < h && NodeAt(map, end->X, end->Y) == end;
  // Cells are numbered by column: with h 10, (3, 4) becomes 34. -1 stands for an end that can't be
  // reached.
  const std::int32_t endCell = endInMap ? end->X * h + end->Y : -1;

  Prepare(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  auto cellOf = [h](int x, int y) { return static_cast<std::int32_t>(x * h + y); };

  const std::int32_t startCell = cellOf(start->X, start->Y);
  node_[startCell] = start;
  Push(startCell);  // its own F, G, H and Parent stay as they are

  // Neighbour offsets in the order the list scan visits them; diagonals follow.
  struct Step {
    int dx, dy;
  };
  // The order decides ties, since cells are pushed in it. The first four entries also match found
  // and straight, and kBeside indexes into those.
  static constexpr Step kSteps[8] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

  while (!heap_.empty()) {
    const std::int32_t pc = Pop();
    Point* p = node_[pc];
    const int x = p->X;
    const int y = p->Y;
    // Which straight neighbours exist (walls count): the diagonals need both beside them.
    bool found[4] = {y < h - 1, y >= 1, x >= 1, x < w - 1};
    Point* straight[4] = {};
    for (int k = 0; k < 4; ++k) {
      if (found[k]) {
        straight[k] = NodeAt(map, x + kSteps[k].dx, y + kSteps[k].dy);
        found[k] = straight[k] != nullptr;
      }
    }
    const int count = isEightDirections ? 8 : 4;
    for (int k = 0; k < count; ++k) {
      Point* n;
      if (k < 4) {
        n = straight[k];
      } else {
        // up-left, up-right, down-left, down-right
        static constexpr int kBeside[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
        if (!found[kBeside[k - 4][0]] || !found[kBeside[k - 4][1]]) continue;
        n = NodeAt(map, x + kSteps[k].dx, y + kSteps[k].dy);
      }
      if (!n || n->IsWall) continue;
      const std::int32_t nc = cellOf(x + kSteps[k].dx, y + kSteps[k].dy);
      const std::uint8_t st = StateOf(nc);
      // A closed cell is final and is not opened again, even if a cheaper way to it turns up.
      if (st == kClosed) continue;
      if (st == kNone) {
        node_[nc] = n;
        n->Parent = p;
        n->H = static_cast<float>(std::abs(end->X - n->X) + std::abs(end->Y - n->Y));
        n->G = (k < 4 ? kStraightStep : kDiagonalStep) + p->G;
        n->F = n->G + n->H;
        Push(nc);
      } else {
        const float g = (k < 4 ? kStraightStep : kDiagonalStep) + p->G;
        // Only a strictly cheaper way changes the parent, so the first of equal ways stays. The
        // lower key can only move the cell towards the root, hence SiftUp alone.
        if (g < n->G) {
          n->UpdateParent(p, g);
          key_[nc] = n->F;
          SiftUp(static_cast<std::size_t>(heapAt_[nc]));
        }
      }
    }
    // The search ends as soon as the end is open, as its Parent is set by then; it need not be
    // popped. If start and end are the same cell, it is closed by the first pop and the result is
    // false.
    if (endCell >= 0 && StateOf(endCell) == kOpen) return true;
  }
  return false;
}

// Collects the points between the two, nearest the end first and without either of them: for S, A,
// B, E it gives B, A. Neighbouring start and end give an empty list and true.
bool TracePath(const Point* start, const Point& end, int maxSteps, std::vector<Point*>& out) {
  out.clear();
  Point* p = end.Parent;
  while (p != start) {
    // A chain that runs out before the start, or loops through old links, ends here with an empty
    // list, so a caller never gets half a route.
    if (!p || static_cast<int>(out.size()) >= maxSteps) {
      out.clear();
      return false;
    }
    out.push_back(p);
    p = p->Parent;
  }
  return true;
}

}  // namespace AStar
