// The building screen against the local game server: opened by a tap on the world panel, an
// upgrade started and then finished for diamonds at the price shown, its countdown following a
// server clock the test moves by hand, and a refused speed-up.
#include <gtest/gtest.h>

#include "support/home_screens_e2e.h"

namespace {

using CT = PlayerSystem::ConditionType;
constexpr const char* kPanel = "BaseLevelPanel/";

class BuildingE2E : public homescreens::E2E {
 protected:
  std::string P(const std::string& child) { return std::string(kPanel) + child; }
};

TEST_F(BuildingE2E, UpgradeThenSpeedUpForTheDiamondsShown) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_EQ(PlayerData::MainBaseLevel, 1);
  ASSERT_NO_FATAL_FAILURE(OpenBuilding("MainBaseButton"));
  EXPECT_EQ(Text(P("Level")), Global::LanguageText(8) + ":1");
  EXPECT_EQ(Text(P("Gold/Text")), "500");
  EXPECT_EQ(Text(P("Wood/Text")), "400");

  // Level 1 to 2 (60 s), then finished for 1 diamond.
  const int gold = PlayerData::Gold, wood = PlayerData::Wood;
  ASSERT_NO_FATAL_FAILURE(Press(P("LevelupButton")));
  EXPECT_EQ(Toast(), "");
  EXPECT_TRUE(PlayerData::MainBaseLevelMarkup);
  EXPECT_EQ(PlayerData::Gold, gold - 500);
  EXPECT_EQ(PlayerData::Wood, wood - 400);
  EXPECT_TRUE(Shown(P("SpeedupButton")));
  EXPECT_FALSE(Shown(P("LevelupButton")));
  EXPECT_FALSE(Shown(P("Gold")));
  EXPECT_EQ(Text(P("SpeedupButton/Price")), "1");
  int diamonds = PlayerData::Diamond;
  ASSERT_NO_FATAL_FAILURE(Press(P("SpeedupButton")));
  EXPECT_EQ(PlayerData::MainBaseLevel, 2);
  EXPECT_FALSE(PlayerData::MainBaseLevelMarkup);
  EXPECT_EQ(PlayerData::Diamond, diamonds - 1);
  EXPECT_EQ(Text(P("Level")), Global::LanguageText(8) + ":2");
  EXPECT_TRUE(Shown(P("LevelupButton")));
  EXPECT_FALSE(Shown(P("SpeedupButton")));

  // Level 2 to 3 takes 300 s: 2 diamonds at once.
  ASSERT_NO_FATAL_FAILURE(Press(P("LevelupButton")));
  ASSERT_TRUE(PlayerData::MainBaseLevelMarkup);
  Frames(8);
  EXPECT_EQ(Text(P("SpeedupButton/Price")), "2");
  const std::string first = Text(P("Countdown"));
  EXPECT_TRUE(first == "00:05:00" || first == "00:04:59") << first;
  EXPECT_FALSE(SavePng("building_e2e_upgrading").empty());

  // The server's clock moved on by hand 130 s: the next reply brings it, and the countdown and
  // price follow (170 s left: 1 diamond).
  Later(130);
  PlayerSystem::SendRefreshBuilding(CT::MainBase);  // early: "still running", with the server's time
  ASSERT_TRUE(RunUntilIdle());
  Frames(8);
  EXPECT_TRUE(PlayerData::MainBaseLevelMarkup);
  const double left = (PlayerData::MainBaseLevelTime - ClientNow()).TotalSeconds();
  EXPECT_NEAR(left, 170, 1.0);
  EXPECT_EQ(Text(P("Countdown")), Global::ConvertToTimeString(static_cast<int>(left) + 1, true))
      << "or one tick apart: " << left;
  EXPECT_EQ(Text(P("SpeedupButton/Price")), "1");
  diamonds = PlayerData::Diamond;
  ASSERT_NO_FATAL_FAILURE(Press(P("SpeedupButton")));
  EXPECT_EQ(PlayerData::Diamond, diamonds - 1);
  EXPECT_EQ(PlayerData::MainBaseLevel, 3);

  // The main base's next level lists the towers it unlocks.
  EXPECT_TRUE(Shown(P("Towers/0")));
  EXPECT_FALSE(SavePng("building_e2e_mainbase").empty());

  // What the client shows is what the server holds.
  const int level = PlayerData::MainBaseLevel, left_diamonds = PlayerData::Diamond;
  ASSERT_NO_FATAL_FAILURE(Relogin());
  EXPECT_EQ(PlayerData::MainBaseLevel, level);
  EXPECT_EQ(PlayerData::Diamond, left_diamonds);
}

// The upgrade's timer on the screen runs down with the client's own clock between replies, and
// the world panel asks for the new level once the finish time has passed.
TEST_F(BuildingE2E, CountdownRunsOutAndTheLevelArrives) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NO_FATAL_FAILURE(OpenBuilding("GoldBaseButton"));
  ASSERT_NO_FATAL_FAILURE(Press(P("LevelupButton")));
  ASSERT_TRUE(PlayerData::GoldBaseLevelMarkup);
  // 58 s of the server's time pass; the client learns it from the next reply.
  Later(58);
  PlayerSystem::SendRefreshBuilding(CT::GoldBase);
  ASSERT_TRUE(RunUntilIdle());
  Frames(8);
  const std::string c = Text(P("Countdown"));
  EXPECT_TRUE(c == "00:00:02" || c == "00:00:03") << c;
  EXPECT_GT(Drive().Find(std::string("Canvas/UI/") + P("ProgressBar"))->GetComponent<engine::ui::Slider>()->Value(), 0.95f);
  // The rest passes on both clocks; the world panel's timer asks and the reply redraws the screen.
  Later(3);
  ASSERT_TRUE(RunUntil([] { return PlayerData::GoldBaseLevel == 2 && Idle(); }, 30));
  Frames(2);
  EXPECT_FALSE(PlayerData::GoldBaseLevelMarkup);
  EXPECT_EQ(Text(P("Level")), Global::LanguageText(8) + ":2");
  EXPECT_TRUE(Shown(P("LevelupButton")));
  EXPECT_FALSE(Shown(P("ProgressBar")));
  EXPECT_EQ(Text(P("Countdown")), "");
  // Costs of level 2 now.
  EXPECT_EQ(Text(P("Gold/Text")), "1200");
}

}  // namespace
