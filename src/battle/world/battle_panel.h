#pragma once
// The world panel of the game scene: the board with the home base, the towers and the
// monsters, and the driver of every battle. It builds the player's or the opponent's layout,
// makes the battle pools, spawns the PVE waves and the PVP launches, keeps the road up to date,
// takes the hits on the main base and decides the end of a battle.
//
// Files: battle_panel.cpp (wake, show, events, per-frame), battle_flow.cpp (start, waves,
// launches, end, reset), battle_layout.cpp (pools, towers, layouts, road events),
// battle_panel_buildings.cpp (the home-base buildings, their timers and yields).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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

class ButtonEffect;

class BattlePanel : public UIPanelBehaviour {
 public:
  BattlePanel();

  // Told every result the panel shows on the result screen, [victory, mode] or
  // [victory, mode, reply], after the screen took it (tests watch the results through it).
  static inline std::function<void(const PanelArgs&)> ShowSettlementPanel;
  // The result screen with `args`, then the watcher above.
  void ShowResult(const PanelArgs& args);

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

  // "MainBaseButton" ... "MonsterTowerButton" under "Bases".
  engine::Node* mainBase = nullptr;
  engine::Node* goldBase = nullptr;
  engine::Node* foodBase = nullptr;
  engine::Node* woodBase = nullptr;
  engine::Node* monsterTower = nullptr;
  // Their "Icon"; the yield icons are the three bases' "IconButton".
  engine::ui::Image* mainBaseIcon = nullptr;
  engine::ui::Image* monsterTowerIcon = nullptr;
  engine::ui::Image* goldBaseIcon = nullptr;
  engine::ui::Image* foodBaseIcon = nullptr;
  engine::ui::Image* woodBaseIcon = nullptr;
  // Each building's "Level" and "ProgressBar".
  engine::ui::Text* mainBaseLevel = nullptr;
  engine::ui::Text* goldBaseLevel = nullptr;
  engine::ui::Text* foodBaseLevel = nullptr;
  engine::ui::Text* woodBaseLevel = nullptr;
  engine::ui::Text* monsterTowerLevel = nullptr;
  engine::ui::Slider* mainBaseProgressBar = nullptr;
  engine::ui::Slider* goldBaseProgressBar = nullptr;
  engine::ui::Slider* foodBaseProgressBar = nullptr;
  engine::ui::Slider* woodBaseProgressBar = nullptr;
  engine::ui::Slider* monsterTowerProgressBar = nullptr;
  ButtonEffect* mainBaseButton = nullptr;
  ButtonEffect* goldButton = nullptr;
  ButtonEffect* foodButton = nullptr;
  ButtonEffect* woodButton = nullptr;
  // Seconds each yield icon has been left alone, and its bobbing phase (radians).
  float goldTime = 0, foodTime = 0, woodTime = 0;
  float goldRadian = 0, foodRadian = 0, woodRadian = 0;
  engine::Vec3 goldBaseIconPosition, foodBaseIconPosition, woodBaseIconPosition;
  float radianSpeed = 2;  // radians per second
  float speed = 7;        // bobbing amplitude, board units

  // Called by the panel at the points its flow names.
  void AwakeBuildings();
  void RememberYieldIcons();   // show: the icons' rest positions, published for the HUD
  void ShowBuildings();        // show: sprites, levels, upgrade and training timers
  void ShowBuildingGuide();    // show: the tutorial pointer of the home base
  void ShowChallengedBases();  // the opponent's levels, no bars, no building timers
  void ShowBases();            // the player's levels, bars and timers
  void RefreshBases(ConditionType conditionType);
  void RestYieldIcons();       // the three yield icons at their rest positions
  void BobYieldIcons(float dt);  // PVE, no battle: rest 5 s, then bob (at rest in embattle mode)
  void ResetYieldTimes();      // idle times 0, icons at rest

  // Timers, every 0.1 s against the server clock.
  void RefreshMainBase();
  void RefreshGoldBase();
  void RefreshFoodBase();
  void RefreshWoodBase();
  void RefreshMonsterTower();
  void RefreshMonsters();

  void OnMainBaseClick();
  void OnGoldBaseClick();
  void OnFoodBaseClick();
  void OnWoodBaseClick();
  void OnMonsterTowerClick();
  void OnGetGoldYield();
  void OnGetFoodYield();
  void OnGetWoodYield();

  void PlayerSystem_EventRefreshBuilding(ConditionType conditionType);
  void PlayerSystem_EventBuildingSpeedup(ConditionType conditionType);
  void PlayerSystem_EventRefreshTrainMonster();
  void PlayerSystem_EventRefreshYield(proto::ItemType itemType, int addCount);
  void PlayerSystem_EventRefreshGuideStep();

 private:
  struct BuildingView {
    engine::Node* building = nullptr;
    engine::ui::Text* level = nullptr;
    engine::ui::Slider* bar = nullptr;
  };
  static constexpr int64_t kNoRefresh = INT64_MIN;

  BuildingView View(int type);
  void RefreshBuilding(int type);
  void RestartRefreshMonsters();
  // The upgrade row, or none with one log line per building and level.
  GlobalConfig::Ref<proto::ConditionReference> ConditionRow(int type, int level);
  void ForgetRefresh(int type);
  void OpenBuilding(ConditionType conditionType);
  bool CanCollect() const;
  engine::Node* GuideTarget(int step) const;
  // The overlay alone, or pointing at `target` (skipped and logged when it is missing).
  void ShowGuide(bool withTarget, engine::Node* target);

  // By building type: the finish time (ms) whose refresh went out and is not answered yet.
  std::array<int64_t, 6> refreshSentFor{kNoRefresh, kNoRefresh, kNoRefresh, kNoRefresh, kNoRefresh, kNoRefresh};
  // The opponent's levels are on the board (PVP); the player's come back with ShowBases.
  bool isChallengedBasesShown = false;
  std::set<long long> missingRowsLogged;

 public:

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
  // The current wave has no row: logged, and the next wave's row taken in its place.
  void SkipMissingWave();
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
