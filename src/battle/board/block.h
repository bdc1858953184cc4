#pragma once
// One cell of the tower grid: on each cell object of a tower and on each ladder object. The
// grid holds handles, so a block whose object is gone reads as no block.
#include "engine/core/object.h"
#include "framework/ui/ui_panel_behaviour.h"

class Tower;
// The owner's handle type, named outside the class so the field can be called Tower.
using BlockTowerRef = engine::Ref<Tower>;

class Block : public engine::Cloneable<Block, UIPanelBehaviour> {
 public:
  // A passable part of its tower, or its tower is passable right now: not solid.
  bool IsThrough = false;
  // Placement number of the owning tower.
  int TowerIndex = 0;
  // The owning tower; none for a ladder.
  BlockTowerRef Tower;
  // Belongs to a tower (set when the tower writes itself into the grid).
  bool IsTower = false;
  // A ladder made by the road builder.
  bool IsLadder = false;
  // A ladder monster stands on this cell.
  bool IsMonster = false;
  // A ladder monster moves down through this cell.
  bool IsFalling = false;
};

namespace Board {

// The block a grid cell holds, or null when there is none or its object is destroyed or
// waiting for it (a cleared ladder counts as empty from the moment it is cleared).
inline Block* LiveBlock(const engine::Ref<Block>& cell) {
  Block* b = cell.Get();
  return b && b->IsAlive() ? b : nullptr;
}

}  // namespace Board
