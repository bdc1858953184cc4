#pragma once
// The screen of one home-base building, opened from the world panel: name, level, what the next
// level costs and gives, and the level-up button, or while an upgrade runs its progress, a
// countdown and the speed-up button with its diamond price. Also carries main tutorial steps 11
// to 13 and the first hint of the monster-tower tutorial.
#include <vector>

#include "framework/ui/ui_panel_behaviour.h"
#include "player/player_system.h"

namespace engine::ui {
class Image;
class Text;
class Slider;
}  // namespace engine::ui
class ButtonEffect;
class MonsterListItem;

class BaseLevelPanel : public UIPanelBehaviour {
 public:
  using ConditionType = PlayerSystem::ConditionType;
  static constexpr const char* kRefreshTime = "RefreshTime";
  static constexpr double kRefreshSeconds = 0.1;

  ConditionType conditionType = ConditionType::MainBase;

  engine::ui::Text* title = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Text* level = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Image* gold = nullptr;
  engine::ui::Text* goldText = nullptr;
  engine::ui::Image* wood = nullptr;
  engine::ui::Text* woodText = nullptr;
  engine::Node* mainBaseDescription = nullptr;
  engine::ui::Text* mainBaseText = nullptr;
  engine::ui::Text* unlock = nullptr;
  engine::Node* towers = nullptr;
  engine::Node* towerGroups[3] = {nullptr, nullptr, nullptr};
  engine::ui::Image* towerIcons[3] = {nullptr, nullptr, nullptr};
  engine::Node* otherBaseDescription = nullptr;
  engine::ui::Text* max = nullptr;
  engine::ui::Text* percent = nullptr;
  engine::ui::Text* yield = nullptr;
  engine::Node* monsterTowerDescription = nullptr;
  engine::ui::Text* monsterTowerText = nullptr;
  engine::Node* trainButton = nullptr;
  engine::ui::Text* trainButtonText = nullptr;
  engine::Node* monsters = nullptr;
  engine::Node* monstersContent = nullptr;
  engine::ui::Slider* progressBar = nullptr;
  engine::ui::Text* countdown = nullptr;
  engine::Node* levelupButton = nullptr;
  engine::ui::Image* levelupImage = nullptr;
  ButtonEffect* levelupButtonEffect = nullptr;
  engine::ui::Text* levelupText = nullptr;
  engine::Node* speedupButton = nullptr;
  engine::ui::Text* speedupText = nullptr;
  engine::ui::Image* speedupDiamond = nullptr;
  engine::ui::Text* speedupPrice = nullptr;
  engine::Node* closeButton = nullptr;
  // Rows of the monster list, made on demand and reused.
  std::vector<MonsterListItem*> monsterList;

  void OnAwake() override;
  // [building]: a ConditionType (or its int value).
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetContent();
  // Every 0.1 s while an upgrade runs: bar, countdown and price against the server clock.
  void RefreshTime();
  void OnLevelupClick();
  void OnSpeedupClick();
  void OnTrainClick();
  void OnCloseClick();

 private:
  void PlayerSystem_EventRefreshBuilding(ConditionType type);
  void PlayerSystem_EventBuildingSpeedup(ConditionType type);
  void PlayerSystem_EventRefreshGuideStep();
  void PlayerSystem_EventMonsterTowerGuide();
  void ShowUnlockedTowers(const std::string& unlockTower);
  void ShowMonsters();
};
