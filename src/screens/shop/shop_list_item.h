#pragma once
// One offer of the shop: what it gives, how many, and its price on the buy button.
#include <memory>

#include "framework/ui/ui_panel_behaviour.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class ShopListItem : public UIPanelBehaviour {
 public:
  std::shared_ptr<const proto::ShopReference> shopReference;
  float alpha = 0;
  bool isShowAddItem = false;

  engine::ui::Image* icon = nullptr;
  engine::ui::Text* addItem = nullptr;
  engine::ui::Text* count = nullptr;
  engine::ui::Image* buyIcon = nullptr;
  engine::ui::Text* price = nullptr;

  void OnAwake() override;
  void OnUpdate() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetContent(std::shared_ptr<const proto::ShopReference> row);
  void OnBuyClick();
  void PlayerSystem_EventRefreshShopItem(int id, int amount);
};
