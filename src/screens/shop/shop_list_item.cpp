/*
 * Fills one shop row from a ShopReference, sends the purchase and shows the gain once it is
 * announced. The stored row's id ties this together: OnBuyClick sends it, and EventRefreshShopItem
 * carries an id by which each row decides whether the gain is its own. A match starts the "+N",
 * which OnUpdate then fades through alpha and isShowAddItem.
 */
#include "screens/shop/shop_list_item.h"

#include <string>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "player/player_system.h"
#include "screens/login/screen_parts.h"
#include "screens/shop/gain_fade.h"

namespace {
constexpr const char* kOwner = "ShopListItem";

// The item atlas's picture of a resource kind, or null for a kind the shop has no picture for.
const char* ItemSprite(int type) {
  switch (type) {
    case 1: return "diamond";
    case 2: return "gold";
    case 3: return "food";
    case 4: return "wood";
    default: return nullptr;
  }
}

// The price icon's exact size by kind: the pictures are not all square.
engine::Vec2 PriceIconSize(int type) {
  switch (type) {
    case 3: return {80, 60};
    case 4: return {68, 60};
    default: return {60, 60};
  }
}
}  // namespace

void ShopListItem::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  icon = screenparts::Child<Image>(t, "Icon", kOwner);
  addItem = screenparts::Child<Text>(t, "AddItem", kOwner);
  count = screenparts::Child<Text>(t, "Count", kOwner);
  buyIcon = screenparts::Child<Image>(t, "BuyButton/Icon", kOwner);
  price = screenparts::Child<Text>(t, "BuyButton/Price", kOwner);
  screenparts::Bind(t, "BuyButton", kOwner, [this] { OnBuyClick(); });
}

void ShopListItem::SetContent(std::shared_ptr<const proto::ShopReference> row) {
  // Stored even when null: that null is what makes OnBuyClick and the refresh event do nothing.
  shopReference = std::move(row);
  if (!shopReference) return;
  // A kind without a picture leaves the icon's sprite as it was; the numbers are filled all the
  // same.
  if (const char* s = ItemSprite(shopReference->item_type())) Global::SetSprite(icon, "item", s, true);
  if (addItem) addItem->SetText("");
  if (count) count->SetText(std::to_string(shopReference->item_count()));
  const int buyType = shopReference->buy_item_type();
  if (const char* s = ItemSprite(buyType)) Global::SetSprite(buyIcon, "item", s, PriceIconSize(buyType));
  if (price) price->SetText(std::to_string(shopReference->buy_item_count()));
}

void ShopListItem::OnBuyClick() {
  // Only the id is sent from here, neither the price nor the amount.
  if (shopReference) PlayerSystem::SendBuyItem(shopReference->id());
}

void ShopListItem::PlayerSystem_EventRefreshShopItem(int id, int amount) {
  if (!shopReference || id != shopReference->id()) return;
  if (addItem) addItem->SetText("+" + Global::NumDispose(std::to_string(amount)));
  // Back to full, so a second gain restarts a fade still in progress. From 255 in steps of 3, the
  // text is emptied on the 85th frame.
  alpha = shopfade::kFull;
  isShowAddItem = true;
}

// isShowAddItem is false until the first gain, so Step leaves the other rows untouched.
void ShopListItem::OnUpdate() { shopfade::Step(addItem, alpha, isShowAddItem); }

void ShopListItem::OnRegEvent() {
  PlayerSystem::EventRefreshShopItem.Subscribe(this, [this](int id, int amount) { PlayerSystem_EventRefreshShopItem(id, amount); });
}

// The subscribed lambda captures this, so it must be removed before the row is destroyed.
void ShopListItem::OnUnregEvent() { PlayerSystem::EventRefreshShopItem.UnsubscribeOwner(this); }
