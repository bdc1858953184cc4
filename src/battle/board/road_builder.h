#pragma once
// Builds the monsters' road from the tower grid: the fine road grid (walls and walkable
// cells), the waypoint grid on the tower cells (heights, tower and ladder marks) and the
// ladders at the feet of walls. It owns the ladders it made and the tower blocks they
// displaced. It works on the hubs' grids (BattleSystem::TowerGridList,
// MonsterSystem::RoadGridList and TowerRoadGridList) unless given others.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <type_traits>

#include "battle/board/block.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/grid.h"
#include "battle/hubs/monster_system.h"
#include "battle/path/astar.h"
#include "engine/core/math.h"
#include "engine/core/node.h"

static_assert(std::is_same_v<AStar::PointGrid, MonsterSystem::PointGrid>, "the search runs on the hubs' grids");

class RoadBuilder {
 public:
  struct Grids {
    BattleSystem::TowerGrid* towers = nullptr;
    MonsterSystem::PointGrid* road = nullptr;
    MonsterSystem::PointGrid* waypoints = nullptr;
  };
  struct Ladder {
    std::shared_ptr<AStar::Point> point;
    engine::Ref<Block> block;
  };
  // A tower block a ladder took the place of, with the ladder that did.
  struct Displaced {
    std::shared_ptr<AStar::Point> point;
    engine::Ref<Block> block;
    engine::Ref<Block> ladder;
  };

  // The hubs' three grids.
  static Grids HubGrids();

  // Ladder objects are made under `ladderParent` (the towers layer's child), which must be in
  // the scene; null puts them at the scene's root.
  explicit RoadBuilder(engine::Node* ladderParent = nullptr) : RoadBuilder(HubGrids(), ladderParent) {}
  RoadBuilder(Grids grids, engine::Node* ladderParent);

  void SetLadderParent(engine::Node* parent) { ladderParent_ = parent; }
  const Grids& GetGrids() const { return grids_; }

  // Rebuilds the road and the waypoints from the tower grid; new grids on the first build of
  // a battle (isFirstCreateRoad).
  void CreateRoad();
  // Puts a ladder block on the waypoint (once per waypoint).
  void SetLadder(const std::shared_ptr<AStar::Point>& point);
  // Destroys every ladder object and forgets them.
  void ClearLadders();
  // Puts the displaced blocks back, each only while its cell still holds the ladder that
  // took its place (a replaced grid or a tower written over the ladder keeps what is there).
  void RecoverBlocks();
  // The per-frame occupancy marks from the positions of the ladder pieces on the board.
  void MarkOccupancy(std::span<const engine::Vec3> ladderPieces);

  // Whether road cell [x, y] was solid in the last build (outside the road grid: false).
  bool SolidRoadCell(int x, int y) const;

  // True until the first build of a battle, which makes new grids and clears it.
  bool isFirstCreateRoad = true;
  std::vector<Ladder> ladders;
  std::vector<Displaced> throughTowers;

 private:
  Block* BlockAt(int x, int y) const;
  AStar::Point* WaypointAt(int x, int y) const;
  bool Solid(int x, int y) const;
  bool Open(int x, int y) const;
  // A ladder standing in for a solid tower block it displaced (a passable spell that ended).
  bool HidesSolidBlock(const Block* ladder, int x, int y) const;

  void FillSolidMap();
  void MakeRoadPoints();
  void SetWalls();
  void MakeWaypoints();
  void SetHeights();
  void PlaceLadders();
  void SetLadderExtents();

  Grids grids_;
  engine::Ref<engine::Node> ladderParent_;
  std::vector<std::uint8_t> solid_;  // [column * rows + row], 1 = solid road cell
};
