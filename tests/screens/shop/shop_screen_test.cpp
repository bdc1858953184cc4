// The shop against the local game server: offers bought with enough and with too few diamonds,
// diamonds for a rewarded video (one request per video), the fading gains.
#include <memory>
#include <string>

#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "framework/services/sdk_manager.h"
#include "screens/shop/shop_list_item.h"
#include "screens/shop/shop_panel.h"
#include "support/screen_fixture.h"

namespace {

constexpr const char* kShop = "Canvas/UI/ShopPanel";
std::string Row(int i, const char* child) {
  return std::string(kShop) + "/Items/ScrollView/Viewport/Content/" + std::to_string(i) + "/" + child;
}

class ShopScreen : public screentest::ScreenWorld {
 protected:
  // The player buys the same offer again on purpose: no repeat window on the server.
  void ServerOptions(devserver::GameOptions& o) override { o.rules.replayWindowMs = 0; }
  void SetUp() override {
    ScreenWorld::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    shop = UIManager::ShowPanel<ShopPanel>();
    ASSERT_NE(shop, nullptr);
    Frames(2);
  }
  void Press(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Tap(path));
    Frames(30);  // the press effect runs the action 0.3 s later
  }
  std::string Text(const std::string& path) { return Drive().TextOf(path); }
  const engine::render::Sprite* SpriteOf(const std::string& path) {
    engine::Node* n = Drive().Find(path);
    auto* image = n ? n->GetComponent<engine::ui::Image>() : nullptr;
    return image ? image->GetSprite().get() : nullptr;
  }
  const engine::render::Sprite* ItemSprite(const char* name) { return Global::SpriteAtlases["item"]->Get(name).get(); }

  ShopPanel* shop = nullptr;
};

TEST_F(ShopScreen, ListsEveryOfferOfTheTableInOrder) {
  const auto& offers = GlobalConfig::shopList;
  ASSERT_EQ(offers.size(), 8u);
  ASSERT_EQ(shop->shopItems.size(), offers.size());
  EXPECT_EQ(Text(std::string(kShop) + "/Title"), "商店");
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/Text"), "100");
  const char* kinds[] = {"", "diamond", "gold", "food", "wood"};
  for (std::size_t i = 0; i < offers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(Row(i, "Count")), std::to_string(offers[i]->item_count()));
    EXPECT_EQ(Text(Row(i, "BuyButton/Price")), std::to_string(offers[i]->buy_item_count()));
    EXPECT_EQ(SpriteOf(Row(i, "Icon")), ItemSprite(kinds[offers[i]->item_type()]));
    EXPECT_EQ(SpriteOf(Row(i, "BuyButton/Icon")), ItemSprite(kinds[offers[i]->buy_item_type()]));
    EXPECT_EQ(Text(Row(i, "AddItem")), "");
  }
  // The price icons take their kind's exact size: gold 60 x 60 on row 6.
  auto* goldPrice = Drive().Find(Row(6, "BuyButton/Icon"))->GetComponent<engine::ui::RectTransform>();
  EXPECT_EQ(goldPrice->Size().x, 60);
  EXPECT_EQ(goldPrice->Size().y, 60);

  // Rows are reused: showing the shop again makes none.
  UIManager::ClosePanel<ShopPanel>(Define::UILayer::UI);
  UIManager::ShowPanel<ShopPanel>();
  Frames(2);
  EXPECT_EQ(shop->shopItems.size(), offers.size());
  EXPECT_EQ(Drive().Find(kShop)->Find("Items/ScrollView/Viewport/Content")->Children().size(), offers.size());
  EXPECT_FALSE(SavePng("shop").empty());
}

// 100 diamonds: the 50-diamond gold offer twice, then a third time with none left.
TEST_F(ShopScreen, BuysWithEnoughDiamondsAndIsRefusedWithTooFew) {
  const auto& offer = GlobalConfig::shopList[1];
  ASSERT_EQ(offer->buy_item_type(), 1);
  ASSERT_EQ(offer->buy_item_count(), 50);
  const int gold = PlayerData::Gold;

  ASSERT_NO_FATAL_FAILURE(Press(Row(1, "BuyButton")));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::Diamond, 50);
  EXPECT_EQ(PlayerData::Gold, gold + offer->item_count());
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/Text"), "50");
  EXPECT_EQ(Text(Row(1, "AddItem")), "+6000");
  EXPECT_EQ(Text(Row(0, "AddItem")), "");  // only the bought row shows its gain
  EXPECT_FALSE(SavePng("shop_bought").empty());

  // A second purchase restarts the fade at full opacity.
  Frames(40);
  ASSERT_NO_FATAL_FAILURE(Press(Row(1, "BuyButton")));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::Diamond, 0);
  EXPECT_EQ(Text(Row(1, "AddItem")), "+6000");
  EXPECT_GT(shop->shopItems[1]->alpha, 200);

  // The fade: gone after about 85 frames.
  Frames(90);
  EXPECT_EQ(Text(Row(1, "AddItem")), "");

  ASSERT_NO_FATAL_FAILURE(Press(Row(1, "BuyButton")));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SBuyItem), 3);
  EXPECT_EQ(PlayerData::Diamond, 0);
  EXPECT_EQ(PlayerData::Gold, gold + 2 * offer->item_count());
  EXPECT_EQ(Text(Row(1, "AddItem")), "");
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/Text"), "0");
  const auto stored = game->GetStore().Read([&](sqlite3* db) {
    devserver::Statement s(db, "SELECT diamond, gold FROM accounts WHERE name = ?");
    s.Bind(1, account);
    return s.Step() ? std::make_pair(s.Int(0), s.Int(1)) : std::make_pair(int64_t{-1}, int64_t{-1});
  });
  EXPECT_EQ(stored.first, 0);
  EXPECT_EQ(stored.second, PlayerData::Gold);
}

// The desktop host answers a rewarded video at once; a repeated end message pays nothing more.
TEST_F(ShopScreen, ARewardedVideoSendsOneRequest) {
  ASSERT_NO_FATAL_FAILURE(Press(std::string(kShop) + "/AdvertisementButton"));
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_NE(SDKManager::Instance, nullptr);
  SDKManager::Instance->OnHostMessage(SDKManager::kRewardVideoFinished, "");
  SDKManager::Instance->OnHostMessage(SDKManager::kRewardVideoFinished, "");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGetDiamond), 1);
  EXPECT_EQ(PlayerData::Diamond, 105);
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/Text"), "105");
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/AddItem"), "+5");
  EXPECT_FALSE(SavePng("shop_video").empty());
  Frames(90);
  EXPECT_EQ(Text(std::string(kShop) + "/Diamond/AddItem"), "");
}

TEST_F(ShopScreen, GainsReadShortenedAndAnUnknownPriceKindKeepsItsIcon) {
  struct Case {
    int amount;
    const char* shown;
  };
  for (const Case c : {Case{300, "+300"}, Case{1'500'000, "+1500K"}, Case{999'999, "+999999"}}) {
    PlayerSystem::EventRefreshDiamond.Raise(c.amount);
    EXPECT_EQ(Text(std::string(kShop) + "/Diamond/AddItem"), c.shown);
    PlayerSystem::EventRefreshShopItem.Raise(GlobalConfig::shopList[2]->id(), c.amount);
    EXPECT_EQ(Text(Row(2, "AddItem")), c.shown);
  }
  auto odd = std::make_shared<proto::ShopReference>(*GlobalConfig::shopList[0]);
  odd->set_buy_item_type(5);
  odd->set_buy_item_count(77);
  odd->set_item_type(9);
  const auto* priceBefore = SpriteOf(Row(0, "BuyButton/Icon"));
  const auto* iconBefore = SpriteOf(Row(0, "Icon"));
  shop->shopItems[0]->SetContent(odd);
  EXPECT_EQ(SpriteOf(Row(0, "BuyButton/Icon")), priceBefore);
  EXPECT_EQ(SpriteOf(Row(0, "Icon")), iconBefore);
  EXPECT_EQ(Text(Row(0, "BuyButton/Price")), "77");
}

}  // namespace
