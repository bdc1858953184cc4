// Monster: the path search on the road or on the monster's own flight lane, and its reduction
// to the waypoints the monster walks between.
#include <algorithm>
#include <cmath>

#include "battle/board/board_geometry.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/path/route.h"
#include "framework/core/mdebug.h"

namespace {

// A route can never be longer than the grid has cells; stale links are cut there.
constexpr int kMaxRouteSteps = Define::RoadGridWidth * Define::RoadGridHeight;

// The node of `grid` at the point's own cell: the point itself when the grid still holds it.
Monster::PointRef NodeOf(const AStar::PointGrid& grid, const Monster::PointRef& p) {
  if (!p) return nullptr;
  Monster::PointRef n = grid.Get(p->X, p->Y);
  return n ? n : nullptr;
}

}  // namespace

void Monster::FindPathAndShowPath() {
  if (!startPoint || !targetPoint) return;
  const bool flying = MonsterType == proto::MonsterType::Flying;
  const AStar::PointGrid& grid = flying ? flyRoadGridList : MonsterSystem::RoadGridList;
  // The road grid is new for every battle: search between its own nodes.
  if (!flying) {
    tempStartPoint = NodeOf(grid, tempStartPoint);
    tempTargetPoint = NodeOf(grid, tempTargetPoint);
  }
  if (!tempStartPoint || !tempTargetPoint) return;
  const bool found = AStar::AStarWrapper::Instance().FindPath(flying, tempStartPoint.get(), tempTargetPoint.get(), grid,
                                                             Define::RoadGridWidth, Define::RoadGridHeight);
  if (found) CreatePath(tempStartPoint.get(), tempTargetPoint.get());
}

void Monster::CreatePath(AStar::Point* start, AStar::Point* target) {
  switch (MonsterType) {
    case proto::MonsterType::Ladder: CreateLadderPath(start, target); break;
    case proto::MonsterType::Flying: CreateFlyingPath(); break;
    default: CreateNormalPath(start, target); break;
  }
}

void Monster::CreateNormalPath(AStar::Point* start, AStar::Point* target) {
  if (!start || !target) return;
  std::vector<AStar::Point*> route;
  if (!AStar::TracePath(start, *target, kMaxRouteSteps, route)) {
    MDebug::LogError("Monster: the road search left no route to follow; the old path stays");
    return;
  }
  tempPath.assign(route.rbegin(), route.rend());
  std::vector<AStar::Point*> waypoints;
  AStar::ReduceToWaypoints(tempPath, MonsterSystem::TowerRoadGridList, waypoints);
  newPath.clear();
  newPath.reserve(waypoints.size());
  for (auto it = waypoints.rbegin(); it != waypoints.rend(); ++it)
    newPath.push_back(MonsterSystem::TowerRoadGridList.Get((*it)->X, (*it)->Y));
  isCanFindPath = true;
  pathIndex = MonsterType == proto::MonsterType::Ladder ? CurrentIndex() : RejoinIndex();
}

void Monster::CreateLadderPath(AStar::Point* start, AStar::Point* target) {
  CreateNormalPath(start, target);
  if (CurrentIndex() == -1) IsLadder = true;
}

void Monster::CreateFlyingPath() {
  if (!startPoint || !targetPoint) return;
  std::vector<AStar::Point*> route;
  if (!AStar::TracePath(startPoint.get(), *targetPoint, kMaxRouteSteps, route)) {
    MDebug::LogError("Monster: the flight search left no route to follow; the old path stays");
    return;
  }
  newPath.clear();
  newPath.reserve(route.size());
  for (AStar::Point* p : route) newPath.push_back(flyRoadGridList.Get(p->X, p->Y));
  isCanFindPath = true;
  pathIndex = static_cast<int>(newPath.size()) - 1;
}

int Monster::CurrentIndex() const {
  const engine::Vec3 p = Position();
  const float reach = Board::kWaypointReach;
  for (int i = static_cast<int>(newPath.size()) - 1; i >= 0; --i) {
    const auto& w = newPath[static_cast<std::size_t>(i)];
    if (w && std::abs(w->Position.x - p.x) <= reach && std::abs(w->Position.y - p.y) <= reach) return i;
  }
  return -1;
}

int Monster::RejoinIndex() const {
  const int here = CurrentIndex();
  if (here >= 0 || newPath.empty()) return here;
  // Off the road (the tower it stood on is gone): head for the road's nearest waypoint, the one
  // further on when two are as near, and walk on from there.
  const engine::Vec3 p = Position();
  int nearest = -1;
  float best = 0;
  for (int i = 0; i < static_cast<int>(newPath.size()); ++i) {
    const auto& w = newPath[static_cast<std::size_t>(i)];
    if (!w) continue;
    const float d = engine::Vec3::Distance(w->Position, p);
    if (nearest < 0 || d < best) {
      nearest = i;
      best = d;
    }
  }
  return nearest < 0 ? -1 : nearest + 1;
}
