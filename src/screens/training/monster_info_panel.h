#pragma once
// A trainable monster kind's values: attack, speed, defence and hit points with their bars, the
// description, the training time and the price of one unit.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
class Slider;
}  // namespace engine::ui

class MonsterInfoPanel : public UIPanelBehaviour {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* nameText = nullptr;  // authored, not filled
  engine::ui::Text* trainTime = nullptr;
  engine::ui::Text* atk = nullptr;
  engine::ui::Text* spd = nullptr;
  engine::ui::Text* def = nullptr;
  engine::ui::Text* hp = nullptr;
  engine::ui::Slider* atkBar = nullptr;
  engine::ui::Slider* spdBar = nullptr;
  engine::ui::Slider* defBar = nullptr;
  engine::ui::Slider* hpBar = nullptr;
  engine::ui::Text* description = nullptr;
  engine::ui::Text* trainConsumeTitle = nullptr;
  engine::ui::Image* gold = nullptr;
  engine::ui::Text* goldText = nullptr;
  engine::ui::Image* food = nullptr;
  engine::ui::Text* foodText = nullptr;

  void OnAwake() override;
  // [std::shared_ptr<PVPMonsterData>]
  void OnShow(const PanelArgs& args) override;
  void OnCloseClick();
};
