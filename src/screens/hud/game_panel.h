#pragma once
// The battle HUD over the world panel: resources, the battle gains, the tower weight, level,
// wave and countdown, the home-base mode buttons, the tower list and tower panel, and in PVP the
// bar of trained monsters. It switches the board between the home view and the placement mode,
// starts PVE waves and PVP attacks, runs the 300 s countdown and pools the flying yield icons.
//
// Files: game_panel.cpp (wake, show, buttons, placement mode, lists), game_panel_battle.cpp
// (battle start, countdown, home again, yields, gains, shake, tutorial hints, events).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class TowerListItem;
class TowerInfo;
class PVPMonsterListItem;

class GamePanel : public UIPanelBehaviour {
 public:
  // ---- State -----------------------------------------------------------------------------
  std::vector<TowerListItem*> towerItemList;
  std::vector<PVPMonsterListItem*> pvpMonsterList;
  engine::tween::Tween tweener;
  bool isEmbattle = false;
  float diamondPositionY = 0, goldPositionY = 0, foodPositionY = 0, woodPositionY = 0, wavePositionY = 0;
  float addGoldPositionY = 0, addFoodPositionY = 0, addWoodPositionY = 0, countdownPositionY = 0, quitPositionY = 0;
  int addGold = 0, addFood = 0, addWood = 0;
  int countdown = 0;
  bool isShowPVPGuide = false;

  // ---- Children --------------------------------------------------------------------------
  engine::Node* towerSceneMask = nullptr;
  engine::Node* diamond = nullptr;
  engine::Node* gold = nullptr;
  engine::Node* food = nullptr;
  engine::Node* wood = nullptr;
  engine::ui::Image* diamondIcon = nullptr;
  engine::ui::Image* goldIcon = nullptr;
  engine::ui::Image* foodIcon = nullptr;
  engine::ui::Image* woodIcon = nullptr;
  engine::ui::Text* diamondText = nullptr;
  engine::ui::Text* goldText = nullptr;
  engine::ui::Text* foodText = nullptr;
  engine::ui::Text* woodText = nullptr;
  engine::ui::Text* weight = nullptr;
  engine::Node* addGoldNode = nullptr;
  engine::Node* addFoodNode = nullptr;
  engine::Node* addWoodNode = nullptr;
  engine::ui::Image* addGoldIcon = nullptr;
  engine::ui::Image* addFoodIcon = nullptr;
  engine::ui::Image* addWoodIcon = nullptr;
  engine::ui::Text* addGoldText = nullptr;
  engine::ui::Text* addFoodText = nullptr;
  engine::ui::Text* addWoodText = nullptr;
  engine::Node* level = nullptr;
  engine::ui::Text* levelTitle = nullptr;
  engine::ui::Text* levelText = nullptr;
  engine::ui::Text* wave = nullptr;
  engine::ui::Text* countdownText = nullptr;
  engine::ui::Image* trainMonsterImage = nullptr;
  engine::ui::Text* trainMonsterText = nullptr;
  engine::ui::Text* waveStartText = nullptr;
  engine::ui::Text* plunderStartText = nullptr;
  engine::ui::Text* customText = nullptr;
  engine::ui::Text* challengeStartText = nullptr;
  engine::ui::Text* embattleText = nullptr;
  engine::Node* buttons = nullptr;  // "Mask/Buttons"
  engine::ui::Text* destroyText = nullptr;
  engine::ui::Text* resetText = nullptr;
  engine::Node* pvpMonsterContent = nullptr;
  engine::Node* towerContent = nullptr;
  TowerInfo* towerInfo = nullptr;
  engine::Node* challengedInfoButton = nullptr;
  engine::Node* trainMonsterButton = nullptr;
  engine::Node* waveStartButton = nullptr;
  engine::Node* plunderStartButton = nullptr;
  engine::Node* customButton = nullptr;
  engine::Node* setupButton = nullptr;
  engine::Node* shopButton = nullptr;
  engine::Node* quitButton = nullptr;
  engine::Node* challengeStartButton = nullptr;
  engine::Node* embattleButton = nullptr;
  engine::Node* destroyButton = nullptr;
  engine::Node* resetButton = nullptr;

  // ---- Hooks -----------------------------------------------------------------------------
  void OnAwake() override;
  void OnUpdate() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  // ---- Operations ------------------------------------------------------------------------
  void OnWaveStartClick();
  void OnChallengeStartClick();
  void OnEmbattleClick();
  void OnPlunderStartClick();
  void SetEmbattle();
  void ShowWave(int wave);
  void ShowLevel();
  void ShowWeight();
  void RefreshResources();
  void ShowTowers();
  void SetTowers(const std::vector<std::shared_ptr<TowerData>>& datas);
  void CreateObjectPool();
  void SetButtons();
  void ShowClickTowerGuide();
  void RefreshCountdown();
  engine::Routine ShakeScreen();

  // ---- Handlers --------------------------------------------------------------------------
  void BattleSystem_EventStartGame();
  void BattleSystem_EventResetGame();
  void BattleSystem_EventShowCanGetResources();
  void BattleSystem_EventInitPVETowers();
  void BattleSystem_EventInitPVPTowers();
  void PlayerSystem_EventRefreshYield(proto::ItemType itemType, int addCount);
  void PlayerSystem_EventRefreshItem(proto::ItemType itemType, int addCount);
  void PlayerSystem_EventOpenDoor(Define::Door door);
  void PlayerSystem_EventRefreshGuideStep();
  void PlayerSystem_EventKeepEmbattle();

  // The weight of the placed towers and the main base's capacity.
  static int WeightInUse();
  static int WeightCapacity();

 private:
  void FillPVPMonsters();
  void SlideY(engine::Node* n, float y);
  void SlideButtons(float x);
  // The four resource counters, or the three gain labels, slid to their places moved up by `dy`.
  void SlideCounters(float dy);
  void SlideGains(float dy);
  void PlaceQuitButton(float y);
  void ShowGains();
  void CheckPVPGuide();
  // Another screen of the UI layer is shown above the HUD.
  bool CoveredByScreen() const;
  // The tutorial overlay on a target; a missing target is skipped with a log line.
  void ShowGuide(Define::GuideType type, engine::Node* target, const char* what);
  engine::Node* FirstTowerRow() const;
  void RememberPositions();
  bool poolsMade = false;
  bool positionsRead = false;
};
