#pragma once
// The monster tower's training screen: every trainable kind with its stock and food price, up to
// three kinds in training, the weight of all monsters against the tower's capacity, and the
// speed-up button priced in diamonds. Opened from the HUD and from the monster tower's screen.
#include <vector>

#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class TrainMonsterListItem;
class TrainingMonsterListItem;

class TrainMonsterPanel : public UIPanelBehaviour {
 public:
  static constexpr const char* kClickTrainMonster = "ClickTrainMonster";

  engine::ui::Text* title = nullptr;
  engine::ui::Text* monsterMax = nullptr;
  engine::Node* monstersContent = nullptr;
  std::vector<TrainingMonsterListItem*> trainingMonsters;
  engine::ui::Image* gold = nullptr;
  engine::ui::Text* goldText = nullptr;
  engine::ui::Image* food = nullptr;
  engine::ui::Text* foodText = nullptr;
  engine::Node* speedupButton = nullptr;
  engine::ui::Text* speedupText = nullptr;
  engine::ui::Text* speedupPrice = nullptr;
  engine::ui::Image* speedupDiamond = nullptr;
  std::vector<TrainMonsterListItem*> trainMonsters;
  Define::OpenTrainMonsterType openTrainMonsterType = Define::OpenTrainMonsterType::None;

  void OnAwake() override;
  // [Define::OpenTrainMonsterType]
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetContent();
  void OnSpeedupClick();
  void OnCloseClick();
  // The monster-tower tutorial's hint on the first row.
  void ClickTrainMonster();
};
