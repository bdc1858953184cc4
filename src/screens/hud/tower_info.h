#pragma once
// The tower panel beside the tower list: the selected tower's values, the next level's main-base
// requirement and price, and its level-up or (while it upgrades) speed-up button.
#include <memory>

#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"

namespace engine::ui {
class Image;
class Text;
class Slider;
}  // namespace engine::ui
class ButtonEffect;

class TowerInfo : public UIPanelBehaviour {
 public:
  std::shared_ptr<TowerData> towerData;
  bool isEmbattle = false;

  engine::ui::Text* name = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* level = nullptr;
  engine::ui::Text* attackName = nullptr;
  engine::ui::Text* speedName = nullptr;
  engine::ui::Text* occupyName = nullptr;
  engine::ui::Text* attack = nullptr;
  engine::ui::Text* speed = nullptr;
  engine::ui::Text* occupy = nullptr;
  engine::ui::Image* goldIcon = nullptr;
  engine::ui::Image* woodIcon = nullptr;
  engine::ui::Text* goldText = nullptr;
  engine::ui::Text* woodText = nullptr;
  engine::ui::Text* mainBaseName = nullptr;
  engine::ui::Text* mainBaseLevel = nullptr;
  engine::ui::Image* levelupImage = nullptr;
  ButtonEffect* levelupButton = nullptr;
  engine::ui::Text* levelupText = nullptr;
  engine::Node* speedupButton = nullptr;
  engine::ui::Text* speedupText = nullptr;
  engine::ui::Text* speedupPrice = nullptr;
  engine::ui::Image* speedupDiamond = nullptr;
  engine::ui::Slider* progressBar = nullptr;
  engine::ui::Text* countdown = nullptr;

  void OnAwake() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetContent(std::shared_ptr<TowerData> data);
  void SetLevelupButton();
  void OnLevelClick();
  void OnSpeedupClick();
  void RefreshTime();

  // Seconds left on a tower's upgrade (negative once it ran out), and the bar's share of it done
  // (0..1; a missing row or a zero duration reads as done).
  static double RemainingSeconds(const TowerData& data);
  static float UpgradeShare(const TowerData& data, double remainingSeconds);

 private:
  void ScaleLevelupBack();
  void SetLevelupEnabled(bool on);
};
