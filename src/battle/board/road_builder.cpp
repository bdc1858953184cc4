#include "battle/board/road_builder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "battle/board/board_geometry.h"
#include "engine/core/engine.h"
#include "framework/core/define_board.h"
#include "framework/core/mdebug.h"

namespace {

constexpr int kRoadW = Define::RoadGridWidth;
constexpr int kRoadH = Define::RoadGridHeight;
constexpr int kGridW = Define::GridWidth;
constexpr int kGridH = Define::GridHeight;
// Positions beyond this are nowhere near the board.
constexpr float kFarAway = 1e6f;

}  // namespace

RoadBuilder::Grids RoadBuilder::HubGrids() {
  return {&BattleSystem::TowerGridList, &MonsterSystem::RoadGridList, &MonsterSystem::TowerRoadGridList};
}

RoadBuilder::RoadBuilder(Grids grids, engine::Node* ladderParent) : grids_(grids), ladderParent_(ladderParent) {}

Block* RoadBuilder::BlockAt(int x, int y) const {
  if (!grids_.towers) return nullptr;
  const auto* cell = grids_.towers->At(x, y);
  return cell ? Board::LiveBlock(*cell) : nullptr;
}

AStar::Point* RoadBuilder::WaypointAt(int x, int y) const {
  if (!grids_.waypoints) return nullptr;
  const auto* cell = grids_.waypoints->At(x, y);
  return cell ? cell->get() : nullptr;
}

// Solid: a tower cell whose block is there and not passable.
bool RoadBuilder::Solid(int x, int y) const {
  const AStar::Point* c = WaypointAt(x, y);
  const Block* b = BlockAt(x, y);
  return c && c->IsTower && b && !b->IsThrough;
}

// Open: no tower cell, or a passable one. A tower cell whose block is gone is neither.
bool RoadBuilder::Open(int x, int y) const {
  const AStar::Point* c = WaypointAt(x, y);
  if (!c) return false;
  const Block* b = BlockAt(x, y);
  return !c->IsTower || (b && b->IsThrough);
}

bool RoadBuilder::HidesSolidBlock(const Block* ladder, int x, int y) const {
  for (const auto& d : throughTowers) {
    if (d.ladder.Get() != ladder || !d.point || d.point->X != x || d.point->Y != y) continue;
    const Block* b = Board::LiveBlock(d.block);
    return b && b->IsTower && !b->IsThrough;
  }
  return false;
}

bool RoadBuilder::SolidRoadCell(int x, int y) const {
  if (x < 0 || y < 0 || x >= kRoadW || y >= kRoadH || solid_.empty()) return false;
  return solid_[static_cast<std::size_t>(x) * kRoadH + y] != 0;
}

void RoadBuilder::CreateRoad() {
  if (!grids_.towers || !grids_.road || !grids_.waypoints) {
    MDebug::LogError("RoadBuilder: no grids to build the road on");
    return;
  }
  FillSolidMap();
  if (isFirstCreateRoad) {
    isFirstCreateRoad = false;
    if (grids_.road == &MonsterSystem::RoadGridList && grids_.waypoints == &MonsterSystem::TowerRoadGridList) {
      MonsterSystem::NewRoadGrids();
    } else {
      *grids_.road = MonsterSystem::PointGrid(kRoadW, kRoadH);
      *grids_.waypoints = MonsterSystem::PointGrid(kGridW, kGridH);
    }
  }
  ClearLadders();
  RecoverBlocks();
  MakeRoadPoints();
  SetWalls();
  MakeWaypoints();
  SetHeights();
  PlaceLadders();
  SetLadderExtents();
}

// Step 1: the solid map, read from the grid as it stands, ladders of the last build included.
void RoadBuilder::FillSolidMap() {
  solid_.assign(static_cast<std::size_t>(kRoadW) * kRoadH, 0);
  for (int x = 0; x < kRoadW; ++x) solid_[static_cast<std::size_t>(x) * kRoadH] = 1;
  for (int i = 0; i < kGridW; ++i) {
    for (int j = 0; j < kGridH; ++j) {
      const Block* b = BlockAt(i, j);
      if (!b) continue;
      bool solid = (b->IsTower && !b->IsThrough) || (!b->IsTower && b->IsLadder && (b->IsMonster || b->IsFalling));
      // A ladder put on a passable cell still stands in the grid when the spell ends; the
      // tower block under it is solid again and is read here, or the road would run through
      // the tower until the next build.
      if (!solid && b->IsLadder) solid = HidesSolidBlock(b, i, j);
      if (!solid) continue;
      const int x0 = Board::FirstRoadCellOf(i);
      const int y0 = Board::FirstRoadCellOf(j);
      for (int x = x0; x < std::min(x0 + Board::kRoadPerTower, kRoadW); ++x)
        for (int y = y0; y < std::min(y0 + Board::kRoadPerTower, kRoadH); ++y)
          solid_[static_cast<std::size_t>(x) * kRoadH + y] = 1;
    }
  }
}

// Step 4: every road point starts as a wall; search fields of existing points stay.
void RoadBuilder::MakeRoadPoints() {
  AStar::PointGrid& road = *grids_.road;
  for (int x = 0; x < kRoadW; ++x) {
    for (int y = 0; y < kRoadH; ++y) {
      auto* cell = road.At(x, y);
      if (!cell) continue;
      if (*cell) {
        (*cell)->IsWall = true;
      } else {
        auto p = std::make_shared<AStar::Point>();
        p->IsWall = true;
        p->X = x;
        p->Y = y;
        p->Position = Board::RoadCellCentre(x, y);
        *cell = std::move(p);
      }
    }
  }
}

// Step 5: the neighbours of every solid cell are walkable unless solid themselves. A solid
// cell of road column 1 does not free column 0.
void RoadBuilder::SetWalls() {
  AStar::PointGrid& road = *grids_.road;
  auto solid = [&](int x, int y) { return solid_[static_cast<std::size_t>(x) * kRoadH + y] != 0; };
  auto mark = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kRoadW || y >= kRoadH) return;
    if (auto* cell = road.At(x, y); cell && *cell) (*cell)->IsWall = solid(x, y);
  };
  for (int x = 0; x < kRoadW; ++x) {
    for (int y = 0; y < kRoadH; ++y) {
      if (!solid(x, y)) continue;
      if (x >= 2) {
        if (y >= 2) mark(x - 1, y - 1);
        mark(x - 1, y + 1);
        mark(x - 1, y);
      }
      if (x + 1 < kRoadW) {
        if (y >= 2) mark(x + 1, y - 1);
        mark(x + 1, y + 1);
        mark(x + 1, y);
      }
      if (y >= 2) mark(x, y - 1);
      if (y + 1 < kRoadH) mark(x, y + 1);
    }
  }
}

// Step 6: missing waypoints are made; a tower block marks its waypoint for the battle.
void RoadBuilder::MakeWaypoints() {
  AStar::PointGrid& wps = *grids_.waypoints;
  for (int x = 0; x < kGridW; ++x) {
    for (int y = 0; y < kGridH; ++y) {
      auto* cell = wps.At(x, y);
      if (!cell) continue;
      if (!*cell) {
        auto p = std::make_shared<AStar::Point>();
        p->X = x;
        p->Y = y;
        p->Position = Board::TowerCellCentre(x, y);
        *cell = std::move(p);
      }
      const Block* b = BlockAt(x, y);
      if (b && b->IsTower) (*cell)->IsTower = true;
    }
  }
}

// Step 7: cells down to the nearest solid cell; row 0 is not part of the scan.
void RoadBuilder::SetHeights() {
  for (int x = 0; x < kGridW; ++x) {
    for (int y = 0; y < kGridH; ++y) {
      AStar::Point* c = WaypointAt(x, y);
      if (!c) continue;
      if (Solid(x, y)) {
        c->Height = 0;
      } else if (y == 0) {
        c->Height = 1;
      } else {
        int height = y + 1;
        for (int k = y; k >= 1; --k) {
          if (Solid(x, k)) {
            height = y - k;
            break;
          }
        }
        c->Height = height;
      }
    }
  }
}

// Step 8: a ladder at the open foot of a wall at least two cells high.
void RoadBuilder::PlaceLadders() {
  throughTowers.clear();
  for (int x = Board::kFirstLadderColumn; x <= Board::kLastLadderColumn; ++x) {
    for (int y = 0; y <= Board::kTopLadderRow; ++y) {
      AStar::Point* p = WaypointAt(x, y);
      AStar::Point* above = WaypointAt(x, y + 1);
      if (!p || !above) continue;
      if (Open(x, y) && Solid(x + 1, y) && above->Height > p->Height && Solid(x + 1, y + 1) && Open(x - 1, y)) {
        p->IsLadder = true;
        SetLadder(*grids_.waypoints->At(x, y));
      }
    }
  }
}

// Step 9: every waypoint of a ladder run holds the y of the run's top and bottom cells.
// A run that reaches the grid's edge takes the edge cell as its end; row 0 belongs to the
// downward scan (both are left unwritten otherwise, and would keep a value of an older run).
void RoadBuilder::SetLadderExtents() {
  for (int x = 0; x < kGridW; ++x) {
    for (int y = 0; y < kGridH; ++y) {
      AStar::Point* p = WaypointAt(x, y);
      if (!p) continue;
      const float own = p->IsLadder ? p->Position.y : 0.0f;
      float s = own;
      for (int k = y; k < kGridH; ++k) {
        const AStar::Point* q = WaypointAt(x, k);
        if (!q || !q->IsLadder) break;
        s = q->Position.y;
      }
      p->HighestLadderPositionY = s;
      s = own;
      for (int k = y; k >= 0; --k) {
        const AStar::Point* q = WaypointAt(x, k);
        if (!q || !q->IsLadder) break;
        s = q->Position.y;
      }
      p->LowestLadderPositionY = s;
    }
  }
}

void RoadBuilder::SetLadder(const std::shared_ptr<AStar::Point>& point) {
  if (!point || !grids_.towers) return;
  for (const auto& l : ladders)
    if (l.point && l.point->X == point->X && l.point->Y == point->Y) return;
  engine::Node* parent = ladderParent_.Get();
  if (!parent && !engine::Engine::CurrentOrNull()) {
    MDebug::LogError(fmt::format("RoadBuilder: no scene for the ladder at [{}, {}]", point->X, point->Y));
    return;
  }
  engine::Node* node = engine::Node::Create("FirstLadder", parent);
  if (!node) return;
  node->SetLocalPosition(point->Position);
  node->SetLocalRotation(0.0f);
  node->SetLocalScale(engine::Vec3::One());
  Block* ladder = node->AddComponent<Block>();
  ladder->IsLadder = true;
  if (Block* there = BlockAt(point->X, point->Y)) throughTowers.push_back({point, there, ladder});
  grids_.towers->Set(point->X, point->Y, ladder);
  ladders.push_back({point, ladder});
}

void RoadBuilder::ClearLadders() {
  for (auto& l : ladders)
    if (Block* b = l.block.Get()) engine::Destroy(b->GetNode());
  ladders.clear();
}

void RoadBuilder::RecoverBlocks() {
  if (grids_.towers) {
    for (const auto& d : throughTowers) {
      if (!d.point) continue;
      const auto* cell = grids_.towers->At(d.point->X, d.point->Y);
      // Identity of the ladder, destroyed or not: a cleared ladder still names its cell.
      if (cell && d.ladder.Get() && cell->Get() == d.ladder.Get()) grids_.towers->Set(d.point->X, d.point->Y, d.block);
    }
  }
  throughTowers.clear();
}

void RoadBuilder::MarkOccupancy(std::span<const engine::Vec3> ladderPieces) {
  if (!grids_.waypoints) return;
  for (int i = 0; i < kGridW; ++i) {
    for (int j = 0; j < kGridH; ++j) {
      if (Block* b = BlockAt(i, j)) b->IsMonster = false;
      AStar::Point* w = WaypointAt(i, j);
      if (w && !w->IsTower) w->IsMonster = false;
    }
  }
  for (const engine::Vec3& m : ladderPieces) {
    if (!(std::abs(m.x) < kFarAway && std::abs(m.y) < kFarAway)) continue;  // NaN too
    // The waypoints within reach: at most two columns and two rows (bounds included).
    const float r = Board::kWaypointReach;
    const int c0 = static_cast<int>(std::ceil((m.x - r - Board::kTowerOriginX) / Define::PerGridWidth));
    const int r0 = static_cast<int>(std::ceil((m.y - r - Board::kTowerOriginY) / Define::PerGridHeight));
    for (int i = std::max(c0, 0); i <= std::min(c0 + 1, kGridW - 1); ++i) {
      for (int j = std::max(r0, 0); j <= std::min(r0 + 1, kGridH - 1); ++j) {
        AStar::Point* w = WaypointAt(i, j);
        if (!w || w->IsTower) continue;
        if (std::abs(m.x - w->Position.x) > r || std::abs(m.y - w->Position.y) > r) continue;
        w->IsMonster = true;
        if (Block* b = BlockAt(i, j)) b->IsMonster = true;
      }
    }
  }
}
