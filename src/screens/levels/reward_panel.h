#pragma once
// What a claimed chapter reward brought: up to six slots, one per resource gained.
#include <vector>

#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

class RewardPanel : public UIPanelBehaviour {
 public:
  static constexpr int kSlots = 6;
  std::vector<engine::ui::Image*> icons;
  std::vector<engine::ui::Text*> counts;

  void OnAwake() override;
  // args[0]: the chapter reward reply (std::shared_ptr<const proto::S2CGetChapterReward>).
  void OnShow(const PanelArgs& args) override;
  void OnConfirmClick();
};
