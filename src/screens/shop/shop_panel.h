#pragma once
// The shop: every offer of the shop table as a row, the diamond count and diamonds for a video.
#include <vector>

#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class ShopListItem;

class ShopPanel : public UIPanelBehaviour {
 public:
  std::vector<ShopListItem*> shopItems;
  float alpha = 0;
  bool isShowAddItem = false;

  engine::ui::Text* title = nullptr;
  engine::ui::Image* diamond = nullptr;
  engine::ui::Text* diamondText = nullptr;
  engine::ui::Text* addItem = nullptr;
  engine::ui::Image* advertisementDiamond = nullptr;
  engine::Node* content = nullptr;

  void OnAwake() override;
  void OnUpdate() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void OnAdvertisementClick();
  void OnShowRewardVideoADFinished();
  void OnCloseClick();
  void PlayerSystem_EventRefreshDiamond(int amount);
  void PlayerSystem_EventRefreshResources();

 private:
  void ShowDiamond();
};
