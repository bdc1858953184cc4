#pragma once
// One of the three training slots: the kind in training, its queue, and the progress of the unit
// now in training against the server clock.
#include <memory>

#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
class Slider;
}  // namespace engine::ui
struct PVPMonsterData;

class TrainingMonsterListItem : public UIPanelBehaviour {
 public:
  static constexpr const char* kRefreshTime = "RefreshTime";
  static constexpr double kRefreshSeconds = 0.1;

  engine::ui::Image* icon = nullptr;
  engine::ui::Slider* progressBar = nullptr;
  engine::ui::Text* count = nullptr;
  std::shared_ptr<PVPMonsterData> pvpMonsterData;

  void OnAwake() override;
  void SetContent(std::shared_ptr<PVPMonsterData> data);
  // Every 0.1 s: the bar of the unit now in training. The slot never stops itself; the world
  // panel asks for the finished unit and the reply redraws the screen.
  void RefreshTime();
};
