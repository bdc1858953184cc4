#pragma once
// The battle hub: the mode, the phase flags, the towers on the board, the tower grid, and the
// 30 events that connect the parts of the battle. Every event is raised only through its
// On<Name> raiser. Never instantiated; everything lives for the whole process.
#include <memory>
#include <vector>

#include "battle/hubs/battle_types.h"
#include "battle/hubs/grid.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "framework/core/define.h"
#include "player/records/tower_data.h"

class BattleSystem {
 public:
  BattleSystem() = delete;

  using TowerGrid = Grid<engine::Ref<Block>>;

  // ---- State -----------------------------------------------------------------------------

  // A battle (PVE waves or a PVP attack) is running.
  static inline bool IsStartGame = false;
  // Towers placed in the current layout; the placement number the next landing tower takes.
  static inline int TowerCount = 0;
  // Editing the layout at the home base.
  static inline bool IsEmbattle = false;
  // Tower-grid column at which the next tower to place is made.
  static inline int RoundedX = 18;
  // The battle reached its result; monsters and towers stop acting.
  static inline bool IsSettlement = false;
  // Every tower on the board: the placed ones in placement order, then the one being placed.
  // Handles: a tower that has left the scene reads as empty.
  static inline std::vector<engine::Ref<Tower>> Towers;
  // The tower grid [column, row]; an empty cell holds no block.
  static inline TowerGrid TowerGridList{Define::GridWidth, Define::GridHeight};
  static inline Define::Battle Battle = Define::Battle::PVE;

  // A new empty tower grid in place of the old one.
  static void NewTowerGrid() { TowerGridList = TowerGrid(Define::GridWidth, Define::GridHeight); }

  // ---- Events, in declaration order ------------------------------------------------------

  static inline engine::Event<bool> EventEmbattle;
  static inline engine::Event<int> EventRefreshWave;
  static inline engine::Event<> EventStartGame;
  static inline engine::Event<> EventResetGame;
  static inline engine::Event<std::shared_ptr<TowerData>> EventRefreshTower;
  static inline engine::Event<> EventRestoreTower;
  static inline engine::Event<Tower*> EventPrickleAttack;
  static inline engine::Event<Tower*> EventNeedleAttack;
  static inline engine::Event<Tower*> EventGuillotineAttack;
  static inline engine::Event<Tower*> EventMusherAttack;
  static inline engine::Event<Tower*, Monster*> EventTrapAttack;    // tower, target
  static inline engine::Event<Tower*, Monster*> EventSpringAttack;  // tower, target
  static inline engine::Event<Tower*> EventFrozenNeedleAttack;
  static inline engine::Event<int> EventDestroyTower;  // placement number
  static inline engine::Event<> EventResetTower;
  static inline engine::Event<Tower*, Define::RestoreBullet> EventRestoreBullet;
  static inline engine::Event<> EventClearTowers;
  static inline engine::Event<> EventInitPVETowers;
  static inline engine::Event<> EventInitPVPTowers;
  static inline engine::Event<> EventHideDestroyButton;
  static inline engine::Event<Tower*> EventTowerDevourAttacked;
  // Tower, path progress, through time (ms).
  static inline engine::Event<Tower*, int, int> EventTowerThroughAttacked;
  static inline engine::Event<Tower*> EventTowerBombAttacked;
  static inline engine::Event<int> EventRecreateThroughRoad;  // path progress
  static inline engine::Event<> EventRecreateBombRoad;
  static inline engine::Event<> EventRecreateRoad;
  static inline engine::Event<> EventStopPVPCountdown;
  static inline engine::Event<> EventPVPCountdownTimeout;
  static inline engine::Event<> EventShowCanGetResources;
  static inline engine::Event<> EventCheckMoveComplete;

  // ---- Raisers, in the same order --------------------------------------------------------

  // Stores the flag first, whether or not anything subscribes.
  static void OnEmbattle(bool isEmbattle) {
    IsEmbattle = isEmbattle;
    EventEmbattle.Raise(isEmbattle);
  }
  static void OnRefreshWave(int wave) { EventRefreshWave.Raise(wave); }
  static void OnStartGame() { EventStartGame.Raise(); }
  static void OnResetGame() { EventResetGame.Raise(); }
  static void OnRefreshTower(std::shared_ptr<TowerData> towerData) { EventRefreshTower.Raise(std::move(towerData)); }
  static void OnRestoreTower() { EventRestoreTower.Raise(); }
  static void OnPrickleAttack(Tower* tower) { EventPrickleAttack.Raise(tower); }
  static void OnNeedleAttack(Tower* tower) { EventNeedleAttack.Raise(tower); }
  static void OnGuillotineAttack(Tower* tower) { EventGuillotineAttack.Raise(tower); }
  static void OnMusherAttack(Tower* tower) { EventMusherAttack.Raise(tower); }
  static void OnTrapAttack(Tower* tower, Monster* target) { EventTrapAttack.Raise(tower, target); }
  static void OnSpringAttack(Tower* tower, Monster* target) { EventSpringAttack.Raise(tower, target); }
  static void OnFrozenNeedleAttack(Tower* tower) { EventFrozenNeedleAttack.Raise(tower); }
  static void OnDestroyTower(int index) { EventDestroyTower.Raise(index); }
  static void OnResetTower() { EventResetTower.Raise(); }
  static void OnRestoreBullet(Tower* tower, Define::RestoreBullet reason) { EventRestoreBullet.Raise(tower, reason); }
  static void OnClearTowers() { EventClearTowers.Raise(); }
  static void OnInitPVETowers() { EventInitPVETowers.Raise(); }
  static void OnInitPVPTowers() { EventInitPVPTowers.Raise(); }
  static void OnHideDestroyButton() { EventHideDestroyButton.Raise(); }
  static void OnTowerDevourAttacked(Tower* tower) { EventTowerDevourAttacked.Raise(tower); }
  static void OnTowerThroughAttacked(Tower* tower, int progress, int throughTime) {
    EventTowerThroughAttacked.Raise(tower, progress, throughTime);
  }
  static void OnTowerBombAttacked(Tower* tower) { EventTowerBombAttacked.Raise(tower); }
  static void OnRecreateThroughRoad(int progress) { EventRecreateThroughRoad.Raise(progress); }
  static void OnRecreateBombRoad() { EventRecreateBombRoad.Raise(); }
  static void OnRecreateRoad() { EventRecreateRoad.Raise(); }
  static void OnStopPVPCountdown() { EventStopPVPCountdown.Raise(); }
  static void OnPVPCountdownTimeout() { EventPVPCountdownTimeout.Raise(); }
  static void OnShowCanGetResources() { EventShowCanGetResources.Raise(); }
  static void OnCheckMoveComplete() { EventCheckMoveComplete.Raise(); }
};
