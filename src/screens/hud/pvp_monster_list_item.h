#pragma once
// One trained monster kind in the HUD's PVP bar: its picture and how many are left to send in
// this attack. The HUD fills the rows; the taps that queue monsters belong to the bar itself.
#include <memory>

#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/monster_data.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class PVPMonsterListItem : public UIPanelBehaviour {
 public:
  std::shared_ptr<PVPMonsterData> pvpMonsterData;
  int count = 0;

  engine::ui::Image* icon = nullptr;
  engine::ui::Text* countText = nullptr;

  void OnAwake() override;
  void SetContent(std::shared_ptr<PVPMonsterData> data);

  // One monster of this kind into the launch queue (tap and hold; pvp_monster_launch.cpp).
  void OnPVPMonsterClick();
  void OnDown(engine::Node* node);
  void OnUp(engine::Node* node);

 private:
  void BindLaunch();
};
