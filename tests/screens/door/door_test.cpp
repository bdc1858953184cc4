// The door: the leaves shut in 1 s, the board is rebuilt behind them at 1.5 s, the opening is
// announced at 2.0 s and the leaves are open again at 3.0 s, for each of the five doors with
// its own steps; a new close starts the transition again and nothing of the earlier one comes.
#include "door_fixture.h"
#include "screens/pvp/plunder_panel.h"

namespace {

using doortest::DoorWorld;
using doortest::kSecond;

struct DoorCase {
  const char* name;
  Define::Door door;
  const char* closedPanel;  // the screen closed behind the shut door, or null
  bool rebuilt;             // the player's own board rebuilt at 1.5 s
  const char* modeAtRebuild;
  bool reset;               // the reset follows the opening
  const char* music;
};

class DoorSteps : public DoorWorld, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorSteps, ShutRebuildOpenAtTheirTimes) {
  const DoorCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter());
  // Before the close: the door is open, the music plays, the closer's screen is up, and the
  // mode is the one a battle against another player left.
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftOpenX);
  EXPECT_FLOAT_EQ(RightX(), DoorPanel::kRightOpenX);
  if (c.door == Define::Door::Plunder) UIManager::ShowPanel<PlunderPanel>();
  else if (c.closedPanel) UIManager::ShowPanel<SettlementPanel>(PanelArgs{false, Define::Battle::PVE});
  SoundManager::Music(Define::Sound::PVEBackMusic);
  ASSERT_TRUE(MusicPlaying());
  BattleSystem::Battle = Define::Battle::PVP;
  Step(1);
  steps.clear();
  frame = 0;

  PlayerSystem::OnCloseDoor(c.door);
  EXPECT_EQ(door->door, c.door);
  EXPECT_FALSE(MusicPlaying()) << "the music stops at the close";
  Step(kSecond / 2);
  EXPECT_GT(LeftX(), DoorPanel::kLeftOpenX);
  EXPECT_LT(LeftX(), DoorPanel::kLeftShutX);
  EXPECT_LT(RightX(), DoorPanel::kRightOpenX);
  EXPECT_GT(RightX(), DoorPanel::kRightShutX);
  Step(kSecond / 2);
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftShutX) << "shut after 1 s";
  EXPECT_FLOAT_EQ(RightX(), DoorPanel::kRightShutX);
  EXPECT_TRUE(steps.empty()) << "nothing happens behind the door before 1.5 s";
  if (c.closedPanel) {
    EXPECT_TRUE(PanelShown(c.closedPanel));
  }

  Step(kSecond / 2);  // 1.5 s
  if (c.rebuilt) {
    EXPECT_EQ(FrameOf("clearMonsters"), 96);
    EXPECT_EQ(FrameOf("clearTowers"), 96);
    EXPECT_EQ(FrameOf(std::string("initPVE:") + c.modeAtRebuild), 96);
    EXPECT_FALSE(BattleSystem::IsEmbattle);
  } else {
    EXPECT_EQ(FrameOf("loot"), 96);
    EXPECT_EQ(CountOf("clearTowers"), 0);
    EXPECT_EQ(CountOf("initPVE:PVE") + CountOf("initPVE:PVP"), 0);
  }
  if (c.closedPanel) {
    EXPECT_FALSE(PanelShown(c.closedPanel)) << c.closedPanel << " closed behind the door";
  }
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(FrameOf("open:" + std::to_string(static_cast<int>(c.door))), -1);

  Step(kSecond / 2);  // 2.0 s
  EXPECT_EQ(FrameOf("open:" + std::to_string(static_cast<int>(c.door))), 128);
  EXPECT_EQ(CountOf("reset"), c.reset ? 1 : 0);
  if (c.reset) {
    EXPECT_EQ(FrameOf("reset"), 128);
  }
  EXPECT_EQ(MusicName(), c.music) << "the new board's music starts with the opening";
  Step(kSecond / 2);
  EXPECT_GT(LeftX(), DoorPanel::kLeftOpenX);
  EXPECT_LT(LeftX(), DoorPanel::kLeftShutX);
  Step(kSecond / 2);  // 3.0 s
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftOpenX) << "open again at 3.0 s";
  EXPECT_FLOAT_EQ(RightX(), DoorPanel::kRightOpenX);
  Step(2 * kSecond);
  EXPECT_EQ(CountOf("open:" + std::to_string(static_cast<int>(c.door))), 1);
  EXPECT_EQ(CountOf("reset"), c.reset ? 1 : 0);
}

const DoorCase kDoors[] = {
    {"Plunder", Define::Door::Plunder, "PlunderPanel", false, "", false, "pvpbackmusic"},
    // The mode is left as it was: the result of a battle against the levels never changes it.
    {"PVESettlement", Define::Door::PVESettlement, "SettlementPanel", true, "PVP", true, "backmusic"},
    {"PVPSettlement", Define::Door::PVPSettlement, "SettlementPanel", true, "PVE", true, "backmusic"},
    {"PVP", Define::Door::PVP, nullptr, true, "PVE", true, "backmusic"},
    {"QuitBattle", Define::Door::QuitBattle, nullptr, true, "PVE", true, "backmusic"},
};
INSTANTIATE_TEST_SUITE_P(Door, DoorSteps, ::testing::ValuesIn(kDoors),
                         [](const auto& info) { return std::string(info.param.name); });

// A close while the door is still shut from an earlier one: the earlier opening, already
// scheduled, must not open the door onto the second transition half-way.
TEST_F(DoorWorld, ANewCloseCancelsTheOpeningOfTheEarlierOne) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  PlayerSystem::OnCloseDoor(Define::Door::PVPSettlement);
  Step(110);  // past the rebuild at 1.5 s, before the opening at 2.0 s
  ASSERT_EQ(FrameOf("clearTowers"), 96);
  ASSERT_EQ(CountOf("open:2"), 0);
  PlayerSystem::OnCloseDoor(Define::Door::QuitBattle);
  // The leaves are put open at once and shut again.
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftOpenX);
  EXPECT_FLOAT_EQ(RightX(), DoorPanel::kRightOpenX);
  Step(kSecond);
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftShutX);
  Step(60);  // 2.0 s after the first close, 160 frames in all
  EXPECT_EQ(CountOf("open:2"), 0) << "the first close's opening was cancelled";
  EXPECT_EQ(CountOf("reset"), 0);
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftShutX) << "the door stays shut";
  Step(5 * kSecond);
  // The second transition's own steps, timed from its close at frame 110.
  EXPECT_EQ(FrameOf("clearTowers", 100), 110 + 96);
  EXPECT_EQ(FrameOf("open:4"), 110 + 128);
  EXPECT_EQ(CountOf("open:4"), 1);
  EXPECT_EQ(CountOf("open:2"), 0);
  EXPECT_EQ(CountOf("reset"), 1);
  EXPECT_EQ(FrameOf("reset"), 110 + 128);
  EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftOpenX);
  EXPECT_EQ(MusicName(), "backmusic");
}

TEST_F(DoorWorld, ACloseBeforeTheRebuildReplacesIt) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  PlayerSystem::OnCloseDoor(Define::Door::Plunder);
  Step(kSecond / 2);
  PlayerSystem::OnCloseDoor(Define::Door::QuitBattle);
  Step(4 * kSecond);
  EXPECT_EQ(CountOf("loot"), 0) << "the Plunder steps never ran";
  EXPECT_EQ(FrameOf("clearTowers"), 32 + 96);
  EXPECT_EQ(CountOf("open:0"), 0);
  EXPECT_EQ(CountOf("open:4"), 1);
}

// The door half shut over the home base: the leaves cover the screen's sides, the middle still
// shows the board; the shut door covers it all.
TEST_F(DoorWorld, PictureOfTheDoorHalfClosed) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  PlayerSystem::OnCloseDoor(Define::Door::QuitBattle);
  Step(kSecond / 2);
  ASSERT_FALSE(SavePng("door_half_closed").empty());
  // The leaves' inner edges on screen: a leaf is 1180 wide around its x; the screen centre is
  // x 640.
  const int leftEdge = 640 + static_cast<int>(LeftX()) + 590;
  const int rightEdge = 640 + static_cast<int>(RightX()) - 590;
  ASSERT_GT(leftEdge, 60);
  ASSERT_LT(leftEdge, 560);
  ASSERT_LT(rightEdge, 1220);
  ASSERT_GT(rightEdge, 720);
  auto isWood = [](std::uint32_t rgba) {
    const int r = (rgba >> 24) & 0xff, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff;
    return r > g && g > b && r >= 0x60 && r <= 0xb0 && b < 0x50;  // the leaves' brown
  };
  // Probed between the bands and away from the seams and knockers.
  const std::uint32_t leftLeaf = Renderer().ReadPixel(leftEdge - 60, 300);
  const std::uint32_t rightLeaf = Renderer().ReadPixel(rightEdge + 60, 300);
  const std::uint32_t middle = Renderer().ReadPixel(640, 300);
  EXPECT_TRUE(isWood(leftLeaf)) << std::hex << leftLeaf;
  EXPECT_TRUE(isWood(rightLeaf)) << std::hex << rightLeaf;
  EXPECT_FALSE(isWood(middle)) << std::hex << middle;
  Step(kSecond / 2);
  ASSERT_FALSE(SavePng("door_shut").empty());
  EXPECT_NE(Renderer().ReadPixel(640, 300), middle) << "the shut leaves cover the middle";
  EXPECT_TRUE(isWood(Renderer().ReadPixel(300, 300)));
  EXPECT_TRUE(isWood(Renderer().ReadPixel(980, 300)));
}

}  // namespace
