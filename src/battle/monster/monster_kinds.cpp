// Monster: what each kind does on arriving at a waypoint: walk on, fly on, claim a ladder
// cell and stack as a ladder piece, or devour, pass through or blow up a tower in reach.
#include <algorithm>
#include <cmath>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/ui/graphic.h"

namespace {

using R = proto::TowerReference;

// The reach window of a tower footprint for a monster facing one way: dx and dy (tower minus
// monster) must lie inside, bounds included.
struct Window {
  // For footprint 1 facing Right the window is dx -40 to 40 and dy -40 to 20, so a tower 20 above
  // the monster is in reach and one 21 above is not.
  float dxLo, dxHi, dyLo, dyHi;
};

// [footprint 1..6][Up, Down, Left, Right]
constexpr Window kReach[6][4] = {
    {{-20, 40, -40, 40}, {-40, 20, -40, 40}, {-40, 40, -20, 40}, {-40, 40, -40, 20}},
    {{-60, 40, -40, 40}, {-80, 20, -40, 40}, {-80, 40, -20, 40}, {-80, 40, -40, 20}},
    {{-100, 80, -40, 40}, {-120, 60, -40, 40}, {-120, 80, -20, 40}, {-120, 80, -40, 20}},
    {{-20, 40, -80, 40}, {-40, 20, -80, 40}, {-40, 40, -60, 40}, {-40, 40, -80, 20}},
    {{-60, 40, -80, 40}, {-80, 20, -80, 40}, {-80, 40, -60, 40}, {-80, 40, -80, 20}},
    {{-20, 40, -120, 40}, {-40, 20, -120, 40}, {-40, 40, -100, 40}, {-40, 40, -120, 20}},
};

bool InReach(int boxType, Define::Direction d, float dx, float dy) {
  // Both range checks guard the table: boxType - 1 and the direction counted from Up become its
  // indices, and values outside give no reach instead of a read past its end.
  if (boxType < R::OneRowOneColumn || boxType > R::ThreeRowsOneColumn) return false;
  const int di = static_cast<int>(d) - static_cast<int>(Define::Direction::Up);
  if (di < 0 || di > 3) return false;
  const Window& w = kReach[boxType - 1][di];
  return dx >= w.dxLo && dx <= w.dxHi && dy >= w.dyLo && dy <= w.dyHi;
}

Block* BlockAt(int x, int y) { return Board::LiveBlock(BattleSystem::TowerGridList.Get(x, y)); }

// A ladder waypoint that no ladder monster holds or slides through.
bool FreeLadder(const Monster::PointRef& w) { return w && w->IsLadder && !w->IsMonster && !w->IsFalling; }

}  // namespace

void Monster::CheckDistance(engine::Vec3 end) {
  switch (MonsterType) {
    case proto::MonsterType::Normal: CheckNormalDistance(end); break;
    case proto::MonsterType::Flying: CheckFlyingDistance(end); break;
    case proto::MonsterType::Ladder: CheckLadderDistance(end); break;
    case proto::MonsterType::Devour:
    case proto::MonsterType::Through:
    case proto::MonsterType::Bomb: CheckSpecialDistance(MonsterType, end); break;
    default: break;
  }
}

void Monster::CheckNormalDistance(engine::Vec3 end) {
  if (engine::Vec3::Distance(Position(), end) >= Define::MinDistance) return;
  // The exact waypoint is stored, not the position reached within MinDistance, so small misses do
  // not add up along the road.
  currentPosition = end;
  RefreshNewPath();
  RotateMonster();
}

void Monster::CheckFlyingDistance(engine::Vec3 end) {
  if (engine::Vec3::Distance(Position(), end) >= Define::MinDistance) return;
  RefreshNewPath();
}

// Waypoint and block carry the same mark and are written together; either may be missing, and the
// other is still set. SetMonsterMark keeps its pair in step the same way, but does nothing without
// a waypoint.
void Monster::SetFallingMark(int x, int y, bool on) {
  if (PointRef w = Waypoint(x, y)) w->IsFalling = on;
  if (Block* b = BlockAt(x, y)) b->IsFalling = on;
}

void Monster::SetMonsterMark(const PointRef& waypoint, bool on) {
  if (!waypoint) return;
  waypoint->IsMonster = on;
  if (Block* b = BlockAt(waypoint->X, waypoint->Y)) b->IsMonster = on;
}

void Monster::CheckLadderDistance(engine::Vec3 end) {
  if (engine::Vec3::Distance(Position(), end) >= Define::MinDistance) return;
  // 1.
  if (endPoint) currentPosition = endPoint->Position;
  // For a ladder piece this stays true and lets the next LadderMove look for another cell to drop
  // into; a walking monster has it cleared further down.
  isFalling = true;
  const engine::Vec3 p = Position();
  const Board::Cell cell = Board::CellOfPosition(p.x, p.y);
  const int c = cell.column;
  const int r = cell.row;
  // 2.
  SetFallingMark(c, r, false);
  // LadderMove marked the cell it left and the one below. After the drop these are r + 1 and r, so
  // both are released; the bound keeps r + 1 on the grid.
  if (r <= Define::GridHeight - 2) SetFallingMark(c, r + 1, false);
  // 3. The topmost ladder monster above, on this ladder run.
  const float lowest = endPoint ? endPoint->LowestLadderPositionY : 0.0f;
  // Without an end point both bounds are 0, and as heights of 0 or less are skipped too, no
  // monster can then count as the top one.
  const float highest = endPoint ? endPoint->HighestLadderPositionY : 0.0f;
  bool hasTop = false;
  float top = 0;
  for (const auto& ref : MonsterSystem::Monsters) {
    const Monster* m = ref.Get();
    if (!m || m == this || m->MonsterType != proto::MonsterType::Ladder) continue;
    const engine::Vec3 q = m->Position();
    if (std::abs(q.x - p.x) > Board::kWaypointReach) continue;
    if (q.y < lowest || q.y > highest || q.y <= p.y || q.y <= 0) continue;
    if (!hasTop || q.y > top) {
      hasTop = true;
      top = q.y;
    }
  }
  // 4. Falling marks on the ladder waypoints.
  const PointRef here = Waypoint(c, r);
  auto& wps = MonsterSystem::TowerRoadGridList;
  for (int i = 0; i < wps.Columns(); ++i) {
    for (int j = 0; j < wps.Rows(); ++j) {
      const PointRef& w = *wps.At(i, j);
      if (!w || !w->IsLadder) continue;
      if (hasTop) {
        // With a monster above, just this column is rewritten: for bounds 0 to 240 and a top at
        // 160, waypoints at 0 and 80 are marked and the one at 160 is not. With none above, the
        // marks of all ladder waypoints are cleared.
        if (!here || std::abs(w->Position.x - here->Position.x) > Board::kWaypointReach) continue;
        w->IsFalling = w->Position.y >= lowest && w->Position.y <= highest && w->Position.y < top;
      } else {
        w->IsFalling = false;
      }
      if (Block* b = BlockAt(i, j)) b->IsFalling = w->IsFalling;
    }
  }
  // 5.
  if (IsLadder) return;
  isFalling = false;
  auto walkOn = [this] {
    RefreshNewPath();
    RotateMonster();
  };
  // 6.
  if (direction != Define::Direction::Right && direction != Define::Direction::Up) {
    // Facing Left or Down, the monster passes the ladder without claiming a cell.
    walkOn();
    return;
  }
  // 7. Claim the first free cell.
  PointRef claim;
  bool moveTo = false;
  if (FreeLadder(here)) {
    claim = here;
  } else {
    // Above the bottom row the monster needs a tower under it, with a block that is not passed
    // through, before it may claim a neighbouring cell. In row 0 there is nothing to check.
    if (r >= 1) {
      const PointRef below = Waypoint(c, r - 1);
      const Block* bb = BlockAt(c, r - 1);
      if (!below || !below->IsTower || !bb || bb->IsThrough) {
        walkOn();
        return;
      }
    }
    const PointRef next = c <= Define::GridWidth - 2 ? Waypoint(c + 1, r) : nullptr;
    bool nextTaken = false;
    // The whole next column from this row up is checked: at row 2, a ladder monster in row 4 there
    // also rules the cell out, although the cell itself is free.
    for (int j = r; j < Define::GridHeight && next; ++j) {
      const PointRef w = Waypoint(c + 1, j);
      if (w && w->IsLadder && w->IsMonster) nextTaken = true;
    }
    const PointRef above = r <= Define::GridHeight - 2 ? Waypoint(c, r + 1) : nullptr;
    // The cell to the right comes before the one above. If neither is free, the monster walks on
    // and may try again at a later waypoint.
    if (FreeLadder(next) && !nextTaken) {
      claim = next;
      moveTo = true;
    } else if (FreeLadder(above)) {
      claim = above;
      moveTo = true;
    } else {
      walkOn();
      return;
    }
  }
  // 8. Become a ladder piece; the road is rebuilt around it at once.
  SetMonsterMark(claim, true);
  if (moveTo) endPoint = claim;
  IsLadder = true;
  isCanFindPath = false;
  direction = Define::Direction::Right;
  if (icon) icon->GetNode()->SetLocalRotation(0);
  BattleSystem::OnRecreateRoad();
}

void Monster::LadderMove() {
  if (!IsLadder) return;
  const engine::Vec3 p = Position();
  const Board::Cell cell = Board::CellOfPosition(p.x, p.y);
  const int c = cell.column;
  const int r = cell.row;
  // One cell is dropped at a time: isFalling is cleared here and comes back on arrival in
  // CheckLadderDistance. Marking both cells as falling keeps FreeLadder from offering them to
  // others meanwhile.
  if (isFalling && r >= 1) {
    const PointRef below = Waypoint(c, r - 1);
    if (below && below->IsLadder && !below->IsMonster) {
      isFalling = false;
      SetFallingMark(c, r, true);
      SetFallingMark(c, r - 1, true);
      endPoint = below;
      targetPosition = below->Position;
    }
  }
  if (!endPoint) return;
  const engine::Vec3 end = endPoint->Position;
  Move(end);
  CheckDistance(end);
}

void Monster::CheckSpecialDistance(proto::MonsterType kind, engine::Vec3 end) {
  if (engine::Vec3::Distance(Position(), end) >= Define::MinDistance) return;
  // 1.
  currentPosition = end;
  // Cleared on each arrival, so the check at the end speaks of this waypoint and not of an earlier
  // one.
  isDevourTower = isThrough = isBomb = false;
  const engine::Vec3 p = Position();
  // 2.-3. The towers in reach, in list order. The list may change under the events raised.
  const std::vector<engine::Ref<Tower>> towers = BattleSystem::Towers;
  for (const auto& ref : towers) {
    Tower* tw = ref.Get();
    // Tested inside the loop, because an event raised for one tower may already have changed a
    // later one in the copied list.
    if (!tw || tw->IsDevoured || tw->IsThrough || tw->IsBomb) continue;
    const proto::TowerReference* row = tw->Row();
    if (!row) continue;
    const engine::Vec3 q = tw->Position();
    if (!InReach(row->box_type(), direction, q.x - p.x, q.y - p.y)) continue;
    if (kind == proto::MonsterType::Devour) {
      // A tower with another atk_tower value ends the search instead of being skipped, so towers
      // after it in the list are not tried. One taken earlier in the loop still counts.
      if (row->atk_tower() != 1) break;
      isDevourTower = true;
      BattleSystem::OnTowerDevourAttacked(tw);
      LeaveBoard();
      // A two-by-two tower keeps the monster for 0.3 s before it is restored; for other footprints
      // restore_ is raised at once.
      if (row->box_type() == R::TwoRowsTwoColumns) {
        const unsigned life = life_;
        Invoke("RestoreMonster", 0.3, [this, life] {
          if (life == life_) RestoreMonster();
        });
      } else {
        restore_ = true;
      }
    } else if (kind == proto::MonsterType::Bomb) {
      if (row->atk_tower() != 1) break;
      isBomb = true;
      BattleSystem::OnTowerBombAttacked(tw);
      LeaveBoard();
      if (bomb) {
        bomb->SetActive(false);
        bomb->SetActive(true);
      }
      const unsigned life = life_;
      Invoke("RestoreMonster", 0.3, [this, life] {
        if (life == life_) RestoreMonster();
      });
    } else if (kind == proto::MonsterType::Through) {
      isThrough = true;
      const MonsterStats* stats = Row();
      // The middle argument counts the path entries from pathIndex to the end of the list: 10
      // entries with index 7 give 3. It is read before LeaveBoard.
      BattleSystem::OnTowerThroughAttacked(tw, static_cast<int>(newPath.size()) - pathIndex, stats ? stats->through_time : 0);
      LeaveBoard();
      restore_ = true;
      // Passing through ends at the first tower in reach, whereas devouring and bombing go on down
      // the list.
      return;
    }
  }
  // 4.
  const bool consumed = (kind == proto::MonsterType::Devour && isDevourTower) ||
                        (kind == proto::MonsterType::Bomb && isBomb) || (kind == proto::MonsterType::Through && isThrough);
  if (!consumed) {
    RefreshNewPath();
    RotateMonster();
  }
}
