#pragma once
// One trainable monster kind on the training screen: icon, stock and food price; tapping the
// row trains one unit, its info button opens the kind's values.
#include <memory>

#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
struct PVPMonsterData;

class TrainMonsterListItem : public UIPanelBehaviour {
 public:
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* count = nullptr;
  engine::ui::Image* food = nullptr;
  engine::ui::Text* price = nullptr;
  std::shared_ptr<PVPMonsterData> pvpMonsterData;

  void OnAwake() override;
  void SetContent(std::shared_ptr<PVPMonsterData> data);
  void OnTrainMonsterClick();
  void OnInfoClick();
};
