#pragma once
// The world panel of the game scene: the board with the home base, the towers and the
// monsters, and the driver of every battle. It builds the player's or the opponent's layout,
// makes the battle pools, spawns the PVE waves and the PVP launches, keeps the road up to date,
// takes the hits on the main base and decides the end of a battle.
//
// Files: battle_panel.cpp (wake, show, events, per-frame), battle_flow.cpp (start, waves,
// launches, end, reset), battle_layout.cpp (pools, towers, layouts, road events),
// battle_panel_buildings.cpp (the home-base buildings, their timers and yields).
#include <functional>
#include <memory>
#include <vector>

#include "battle/board/road_builder.h"
#include "battle/hubs/battle_types.h"
#include "data/tables/global_config.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/ui/widgets.h"
#include "framework/core/define.h"
#include "framework/ui/panel_args.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"
#include "proto/messages.h"
#include "proto/reference.msg.h"

class BattlePanel : public UIPanelBehaviour {
 public:
  BattlePanel();

  // The result screen, until its panel exists: called with [victory, mode] or
  // [victory, mode, reply]. Unset: nothing shows.
  static inline std::function<void(const PanelArgs&)> ShowSettlementPanel;

  // ---- Layers ----------------------------------------------------------------------------
  engine::Node* towers = nullptr;
  engine::Node* towersChild = nullptr;
  engine::Node* monsters = nullptr;
  engine::Node* monstersChild = nullptr;
  engine::Node* backBullets = nullptr;
  engine::Node* backBulletsChild = nullptr;
  engine::Node* foreBullets = nullptr;
  engine::Node* foreBulletsChild = nullptr;
  // The five buildings and the hit-point bar.
  engine::Node* bases = nullptr;
  engine::ui::Slider* hpBar = nullptr;

  // ---- Battle state ----------------------------------------------------------------------
  std::shared_ptr<TowerData> towerData;
  int wave = 0;
  int maxWave = 0;
  GlobalConfig::Ref<proto::WaveReference> waveReference;
  int perWaveMonsterCount = 0;
  float time = 0;
  bool isChangeWave = false;
  bool isCreateMonsterComplete = false;
  bool isSettlement = false;
  int pvpMonsterIndex = 0;
  int moveTowerCount = 0;
  bool isCheckMoveComplete = true;
  // The road, its ladders and the blocks they displaced.
  RoadBuilder road;

  // ---- Operations ------------------------------------------------------------------------
  void CreateObjectPool();
  // A new tower to place, at RoundedX; a saved tower at its entry. Nothing for an unknown
  // footprint or a missing factory (logged).
  Tower* CreateTower();
  Tower* CreateTower(const std::shared_ptr<EmbattleTowerData>& entry);
  void InitPVEEmbattleTowers();
  void InitPVPEmbattleTowers();
  void CreatePVEMonster();
  void CreatePVPMonster();
  // Monsters on the board that are not ladder pieces.
  int GetAliveMonster() const;
  // The main base's hit points as the bar shows them (0..1).
  float HpBarValue() const;
  // Full hit points of the main base at a level (0, logged, for a level the table lacks).
  static int MainBaseFullHp(int level);

  // ---- Screen shake ----------------------------------------------------------------------
  engine::Routine ShakeCamera();

  // ---- Home base (battle_panel_buildings.cpp) --------------------------------------------
  using ConditionType = proto::ConditionReference::ConditionType;
  // Called by the panel at the points of its own flow.
  void AwakeBuildings();       // wake: the building objects, their children and buttons
  void RememberYieldIcons();   // show: the icons' rest positions, published for the HUD
  void ShowBuildings();        // show: sprites, levels, upgrade and training timers
  void ShowBuildingGuide();    // show: the tutorial pointer of the home base
  void ShowChallengedBases();  // the opponent's levels, no timers
  void ShowBases();            // the player's own levels and timers
  void RestYieldIcons();       // the three yield icons at their rest positions
  void ResetYieldTimes();      // and their idle times and phases at 0
  void BobYieldIcons(float dt);
  void PlayerSystem_EventRefreshBuilding(ConditionType conditionType);
  void PlayerSystem_EventRefreshTrainMonster();
  void PlayerSystem_EventBuildingSpeedup(ConditionType conditionType);
  void PlayerSystem_EventRefreshGuideStep();
  void PlayerSystem_EventRefreshYield(proto::ItemType itemType, int addCount);

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnUpdate() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  // ---- Handlers --------------------------------------------------------------------------
  void BattleSystem_EventRefreshTower(const std::shared_ptr<TowerData>& data);
  void BattleSystem_EventStartGame();
  void PlayerSystem_EventRefreshMainBaseHp(int hp);
  void PlayerSystem_EventShakeScreen();
  void BattleSystem_EventResetGame();
  void BattleSystem_EventDestroyTower(int index);
  void BattleSystem_EventResetTower();
  void PlayerSystem_EventRefreshPVESettlement(const std::shared_ptr<const proto::S2CPVESettlement>& s);
  void PlayerSystem_EventRefreshPVPSettlement(const std::shared_ptr<const proto::S2CPVPSettlement>& s);
  void PlayerSystem_EventMatching();
  void BattleSystem_EventInitPVETowers();
  void BattleSystem_EventInitPVPTowers();
  void BattleSystem_EventRecreateThroughRoad(int pathIndex);
  void BattleSystem_EventRecreateBombRoad();
  void BattleSystem_EventRecreateRoad();
  void BattleSystem_EventPVPCountdownTimeout();
  void BattleSystem_EventCheckMoveComplete();

 private:
  void CreateRoad();
  void SetHpBar(float fraction);
  void PVEStep(float dt);
  void PVPStep(float dt);
  void CheckPVEVictory();
  void CheckPVPDefeat();
  void EndPVP(bool victory, bool stopCountdown);
  void WaitForFallingTowers();
  void MarkOccupancy();
  // Builds the towers of a layout, checked entry by entry; skipped entries leave the list, so
  // it stays parallel to the tower list. Gives the number built.
  int BuildLayout(std::vector<std::shared_ptr<EmbattleTowerData>>& entries,
                  std::shared_ptr<TowerData> (*towerOf)(int), const char* whose);

  std::vector<engine::Vec3> ladderPieces_;
};
