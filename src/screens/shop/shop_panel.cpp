/*
 * Lists the offers of GlobalConfig::shopList, shows the diamond count and asks for a rewarded
 * video. OnShow draws everything once; after that the count is redrawn whenever PlayerSystem
 * raises one of the two subscribed refresh events. The end of a video only sends a request, so its
 * gain appears when EventRefreshDiamond comes in, which also starts the "+N" that OnUpdate fades.
 */
#include "screens/shop/shop_panel.h"

#include <string>

#include "data/tables/global_config.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/services/sdk_manager.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/common/row_list.h"
#include "screens/login/screen_parts.h"
#include "screens/shop/gain_fade.h"
#include "screens/shop/shop_list_item.h"

namespace {
constexpr const char* kOwner = "ShopPanel";
}

void ShopPanel::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  title = screenparts::Child<Text>(t, "Title", kOwner);
  diamond = screenparts::Child<Image>(t, "Diamond", kOwner);
  diamondText = screenparts::Child<Text>(t, "Diamond/Text", kOwner);
  addItem = screenparts::Child<Text>(t, "Diamond/AddItem", kOwner);
  advertisementDiamond = screenparts::Child<Image>(t, "AdvertisementButton/Diamond", kOwner);
  content = t->Find("Items/ScrollView/Viewport/Content");
  // Reported at load because OnShow hands this node to ShowRows as the place for the rows.
  if (!content) engine::log::Error("ShopPanel: no Items/ScrollView/Viewport/Content");
  screenparts::Bind(t, "AdvertisementButton", kOwner, [this] { OnAdvertisementClick(); });
  screenparts::Bind(t, "CloseButton", kOwner, [this] { OnCloseClick(); });
}

void ShopPanel::ShowDiamond() {
  // Takes the total from PlayerData instead of adding up gains, so a missed or repeated event
  // cannot make the display drift.
  if (diamondText) diamondText->SetText(Global::NumDispose(std::to_string(PlayerData::Diamond)));
}

void ShopPanel::OnShow(const PanelArgs&) {
  if (title) title->SetText(Global::LanguageText(97));
  // Wipes a "+N" that was still fading when the shop was last closed.
  if (addItem) addItem->SetText("");
  Global::SetSprite(diamond, "item", "diamond", false);
  Global::SetSprite(advertisementDiamond, "item", "diamond", false);
  ShowDiamond();
  screens::ShowRows(shopItems, {kOwner, Define::UI::ShopListItem, content}, GlobalConfig::shopList);
}

void ShopPanel::OnAdvertisementClick() {
  SDKManager::GetInstance()->ShowRewardVideoAD([this] { OnShowRewardVideoADFinished(); });
}

// The server decides how many diamonds a video is worth.
void ShopPanel::OnShowRewardVideoADFinished() { PlayerSystem::SendGetDiamond(); }

void ShopPanel::OnCloseClick() { UIManager::ClosePanel<ShopPanel>(Define::UILayer::UI); }

void ShopPanel::PlayerSystem_EventRefreshDiamond(int amount) {
  // PlayerData::Diamond must already hold the new total when the event is raised, as amount feeds
  // only the "+N": a gain of 20 that leads to 150 shows 150 and "+20".
  ShowDiamond();
  if (addItem) addItem->SetText("+" + Global::NumDispose(std::to_string(amount)));
  alpha = shopfade::kFull;
  isShowAddItem = true;
}

// Redraws the count alone; this event carries no amount, so no "+N" starts.
void ShopPanel::PlayerSystem_EventRefreshResources() { ShowDiamond(); }

// Once the fade is over alpha keeps falling below 0; the clamp in Step keeps the colour in range,
// and the next gain sets alpha back to 255.
void ShopPanel::OnUpdate() { shopfade::Step(addItem, alpha, isShowAddItem); }

void ShopPanel::OnRegEvent() {
  PlayerSystem::EventRefreshDiamond.Subscribe(this, [this](int amount) { PlayerSystem_EventRefreshDiamond(amount); });
  PlayerSystem::EventRefreshResources.Subscribe(this, [this] { PlayerSystem_EventRefreshResources(); });
}

// Each subscription made in OnRegEvent needs its counterpart here, or that event would go on
// calling into this panel.
void ShopPanel::OnUnregEvent() {
  PlayerSystem::EventRefreshDiamond.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshResources.UnsubscribeOwner(this);
}
