// A yield collected from its building's icon on the world panel: the server's reply starts the
// HUD's flight, and the gold counter shows the new total only once the icon has landed on it.
#include "hud_fixture.h"

#include <atomic>

#include "battle/factory/yield_factories.h"

namespace {

class YieldHud : public hudtest::Hud {
 protected:
  void ServerOptions(devserver::GameOptions& o) override {
    o.clock = [this] { return now.load(); };
  }
  std::atomic<int64_t> now{1'767'225'600'000};  // 2026-01-01 00:00:00
};

TEST_F(YieldHud, CollectedGoldFliesFromItsIconToTheCounter) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const int before = PlayerData::Gold;
  const std::string shownBefore = TextAt("Gold/Text");
  now += 2 * 3600 * 1000LL;  // two hours of the gold base's yield
  ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/BattlePanel/Towers/Child/Bases/GoldBaseButton/IconButton"));
  ASSERT_TRUE(RunUntil([] { return ItemFactory::Instance && ItemFactory::Instance->pool->ActiveCount() == 1; }, 20));
  ASSERT_GT(PlayerData::Gold, before);
  EXPECT_EQ(TextAt("Gold/Text"), shownBefore) << "the counter waits for the icon";
  Frames(16);
  EXPECT_FALSE(SavePng("hud_yield_flight").empty());
  ASSERT_TRUE(RunUntil([] { return ItemFactory::Instance->pool->ActiveCount() == 0; }, 10));
  Frames(2);
  EXPECT_EQ(TextAt("Gold/Text"), Global::NumDispose(std::to_string(PlayerData::Gold)));
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 1) << "the +N label follows";
}

}  // namespace
