// The shared screen fixture itself: a fresh account logged in through the real transport, its
// records in place, a drawn frame written as a PNG, and a restart that keeps the data folder.
#include "framework/popups/tip_panel.h"
#include "support/screen_fixture.h"

namespace {

class ScreenFixture : public screentest::ScreenWorld {};

TEST_F(ScreenFixture, LogsInAFreshAccountAndDrawsAFrame) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  EXPECT_EQ(PlayerData::Diamond, 100);  // what a new account starts with on the local server
  EXPECT_EQ(PlayerData::MainBaseLevel, 1);
  EXPECT_FALSE(PlayerSystem::TowerDatas.empty());
  EXPECT_GE(Received(1), 1);
  EXPECT_NE(AccountId(account), 0);

  ASSERT_NE(UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {std::string("你好")}), nullptr);
  Frames(5);
  const std::string png = SavePng("fixture_tip");
  ASSERT_FALSE(png.empty()) << Drive().LastError();
  EXPECT_TRUE(std::filesystem::is_regular_file(png));
}

TEST_F(ScreenFixture, RestartKeepsThePreferencesAndTheServer) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  engine::storage::Preferences::Device().SetString("probe", "kept");
  engine::storage::Preferences::Device().Save();
  const std::string name = account;
  ASSERT_NO_FATAL_FAILURE(RestartClient());
  EXPECT_EQ(engine::storage::Preferences::Device().GetString("probe"), "kept");
  EXPECT_EQ(PlayerData::Diamond, 0);  // a fresh process knows nothing until it logs in
  ASSERT_NE(AccountId(name), 0);
}

}  // namespace
