#pragma once
// The monster hub: the two road grids, the monsters on the board, the player's trained stock,
// the PVP launch queue and kill tally, and the 10 events every monster follows. Every event is
// raised only through its On<Name> raiser. Never instantiated.
#include <memory>
#include <vector>

#include "battle/hubs/battle_types.h"
#include "battle/hubs/dead_monster_data.h"
#include "battle/hubs/grid.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "framework/core/define.h"
#include "player/records/monster_data.h"

class MonsterSystem {
 public:
  MonsterSystem() = delete;

  using PointGrid = Grid<std::shared_ptr<AStar::Point>>;

  // ---- State -----------------------------------------------------------------------------

  // The monster road grid, 10-unit cells.
  static inline PointGrid RoadGridList{Define::RoadGridWidth, Define::RoadGridHeight};
  // The waypoint grid on the tower cells.
  static inline PointGrid TowerRoadGridList{Define::GridWidth, Define::GridHeight};
  // Monsters on the board in spawn order (handles: a monster gone from the scene reads empty).
  static inline std::vector<engine::Ref<Monster>> Monsters;
  // The player's trained attack monsters with their stock.
  static inline std::vector<std::shared_ptr<PVPMonsterData>> PVPMonsterDatas;
  // The PVP launch queue in tap order; entries are the records of PVPMonsterDatas.
  static inline std::vector<std::shared_ptr<PVPMonsterData>> PVPMonsters;
  // The PVP kill tally, always ascending by monster id.
  static inline std::vector<std::shared_ptr<DeadMonsterData>> DeadMonsterDatas;
  // PVP monsters that reached the defender's main base in this attack.
  static inline int AttackTowerMonsterCount = 0;

  // New empty road grids in place of the old ones.
  static void NewRoadGrids() {
    RoadGridList = PointGrid(Define::RoadGridWidth, Define::RoadGridHeight);
    TowerRoadGridList = PointGrid(Define::GridWidth, Define::GridHeight);
  }

  // ---- Lookups ---------------------------------------------------------------------------

  // The first stock entry with that id, or none.
  static std::shared_ptr<PVPMonsterData> GetPVPMonsterData(int monsterId);
  // The whole trained stock, sent or not.
  static int GetPVPMonsterCount();
  // A PVP monster of that id died: counts it in the tally, which stays sorted.
  static void AddDeadMonster(int monsterId, GlobalConfig::Ref<proto::PVPMonsterReference> reference);

  // ---- Events, in declaration order ------------------------------------------------------

  static inline engine::Event<Tower*, Define::MusherAttackState> EventMusherAttacked;
  static inline engine::Event<Tower*, Monster*> EventTrapAttacked;    // tower, target
  static inline engine::Event<Tower*, Monster*> EventSpringAttacked;  // tower, target
  static inline engine::Event<> EventClearMonsters;
  static inline engine::Event<int> EventRefreshThroughRoad;  // path progress
  static inline engine::Event<> EventRefreshBombRoad;
  static inline engine::Event<> EventRefreshRoad;
  static inline engine::Event<Tower*> EventMonsterStartFalling;
  static inline engine::Event<Tower*> EventMonsterStopFalling;
  static inline engine::Event<> EventMonsterRising;

  // ---- Raisers, in the same order --------------------------------------------------------

  static void OnMusherAttacked(Tower* tower, Define::MusherAttackState step) { EventMusherAttacked.Raise(tower, step); }
  static void OnTrapAttacked(Tower* tower, Monster* target) { EventTrapAttacked.Raise(tower, target); }
  static void OnSpringAttacked(Tower* tower, Monster* target) { EventSpringAttacked.Raise(tower, target); }
  static void OnClearMonsters() { EventClearMonsters.Raise(); }
  static void OnRefreshThroughRoad(int progress) { EventRefreshThroughRoad.Raise(progress); }
  static void OnRefreshBombRoad() { EventRefreshBombRoad.Raise(); }
  static void OnRefreshRoad() { EventRefreshRoad.Raise(); }
  static void OnMonsterStartFalling(Tower* tower) { EventMonsterStartFalling.Raise(tower); }
  static void OnMonsterStopFalling(Tower* tower) { EventMonsterStopFalling.Raise(tower); }
  static void OnMonsterRising() { EventMonsterRising.Raise(); }
};
