// The training screen against the local game server: reached from the monster tower's screen on
// the world panel, monsters trained one tap a unit up to the tower's weight cap, finished for the
// diamonds shown, and the refusal once the cap is reached.
#include <gtest/gtest.h>

#include "screens/training/train_monster_list_item.h"
#include "screens/training/train_monster_panel.h"
#include "support/home_screens_e2e.h"

namespace {

constexpr const char* kPanel = "TrainMonsterPanel/";

class TrainingE2E : public homescreens::E2E {
 protected:
  std::string P(const std::string& child) { return std::string(kPanel) + child; }
  std::string Capacity(long long weight, int cap) { return Global::LanguageText(42) + ": " + std::to_string(weight) + "/" + std::to_string(cap); }
  // The row of the kind at index i of the stock list.
  std::string Row(std::size_t i) { return P("Monsters/ScrollView/Viewport/Content/" + std::to_string(i)); }
};

TEST_F(TrainingE2E, TrainUpToTheWeightCapThenTheRefusal) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_EQ(PlayerData::MonsterTowerLevel, 1);
  const auto tower = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::MonsterTower, 1);
  ASSERT_NE(tower, nullptr);
  const int cap = tower->monster_weight();
  // The first kind of the list: the one a level-1 base can train, weight 1.
  const auto kind = MonsterSystem::PVPMonsterDatas.at(0);
  ASSERT_EQ(kind->MonsterId, 201);
  const int weight = kind->Reference->weight();
  ASSERT_EQ(weight, 1);
  const auto row = GlobalConfig::GetConditionReference(201);

  // World panel -> monster tower -> its train button -> the training screen.
  ASSERT_NO_FATAL_FAILURE(OpenBuilding("MonsterTowerButton"));
  ASSERT_NO_FATAL_FAILURE(Press("BaseLevelPanel/MonsterTowerDescription/TrainButton"));
  ASSERT_TRUE(Shown("TrainMonsterPanel"));
  EXPECT_FALSE(Shown("BaseLevelPanel"));
  EXPECT_EQ(Text(P("MonsterMax")), Capacity(0, cap));

  // Half the cap, one tap a unit; the first tap also ends the monster-tower tutorial.
  const int half = cap / (2 * weight);
  const int food = PlayerData::Food;
  for (int i = 0; i < half; ++i) ASSERT_NO_FATAL_FAILURE(Press(Row(0)));
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(kind->MonsterTrainCount, half);
  EXPECT_TRUE(kind->MonsterTrainMarkup);
  EXPECT_EQ(PlayerData::Food, food - half * row->food());
  EXPECT_TRUE(PlayerData::MonsterTowerGuide);
  EXPECT_EQ(Text(P("MonsterMax")), Capacity(half * weight, cap));
  EXPECT_TRUE(Shown(P("TrainMonsters/0")));
  EXPECT_FALSE(Shown(P("TrainMonsters/1")));
  EXPECT_EQ(Text(P("TrainMonsters/0/Count")), std::to_string(half));
  EXPECT_EQ(Text(P("Food/Text")), std::to_string(PlayerData::Food));

  // Finished for the diamonds on the button.
  ASSERT_TRUE(Shown(P("SpeedupButton")));
  const int price = std::stoi(Text(P("SpeedupButton/Price")));
  EXPECT_EQ(price, (half * row->time()) / 180 + 1);
  const int diamonds = PlayerData::Diamond;
  ASSERT_NO_FATAL_FAILURE(Press(P("SpeedupButton")));
  EXPECT_EQ(PlayerData::Diamond, diamonds - price);
  EXPECT_EQ(kind->MonsterCount, half);
  EXPECT_EQ(kind->MonsterTrainCount, 0);
  EXPECT_FALSE(Shown(P("SpeedupButton")));
  EXPECT_EQ(Text(Row(0) + "/Count"), std::to_string(half));
  EXPECT_EQ(Text(P("MonsterMax")), Capacity(half * weight, cap));

  // Up to the cap: stock and queue together.
  for (int i = half * weight; i < cap; i += weight) ASSERT_NO_FATAL_FAILURE(Press(Row(0)));
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(Text(P("MonsterMax")), Capacity(cap, cap));
  EXPECT_FALSE(SavePng("training_e2e_full").empty());

  // One more: refused with its text, nothing paid, nothing queued.
  const int foodAtCap = PlayerData::Food, queued = kind->MonsterTrainCount;
  ASSERT_NO_FATAL_FAILURE(Press(Row(0)));
  EXPECT_EQ(Toast(), Global::LanguageText(53));
  EXPECT_EQ(Toast(), "怪物容量已满");
  EXPECT_EQ(PlayerData::Food, foodAtCap);
  EXPECT_EQ(kind->MonsterTrainCount, queued);
  EXPECT_EQ(Text(P("MonsterMax")), Capacity(cap, cap));
  EXPECT_FALSE(SavePng("training_e2e_refused").empty());

  // Closing returns to the monster tower's screen, which lists the stock.
  ASSERT_NO_FATAL_FAILURE(Press(P("CloseButton")));
  EXPECT_FALSE(Shown("TrainMonsterPanel"));
  EXPECT_TRUE(Shown("BaseLevelPanel/Monsters"));
  EXPECT_EQ(Text("BaseLevelPanel/Monsters/ScrollView/Viewport/Content/0/Count"), std::to_string(half));
}

// A unit's slot runs with the server clock: the server's time moved by hand, the world panel
// asks for the finished unit, and the screen redraws with one more in stock.
TEST_F(TrainingE2E, FinishedUnitMovesToTheStock) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NO_FATAL_FAILURE(OpenBuilding("MonsterTowerButton"));
  ASSERT_NO_FATAL_FAILURE(Press("BaseLevelPanel/MonsterTowerDescription/TrainButton"));
  ASSERT_NO_FATAL_FAILURE(Press(Row(0)));
  ASSERT_NO_FATAL_FAILURE(Press(Row(0)));
  const auto kind = MonsterSystem::PVPMonsterDatas.at(0);
  ASSERT_EQ(kind->MonsterTrainCount, 2);
  const int t = GlobalConfig::GetConditionReference(kind->MonsterId)->time();
  // Two thirds of the first unit on the server's clock, learnt from a reply.
  Later(t * 2.0 / 3);
  PlayerSystem::SendRefreshMonster(kind->MonsterId);  // early: still training, with the server's time
  ASSERT_TRUE(RunUntilIdle());
  Frames(8);
  auto* slot = Drive().Find(std::string("Canvas/UI/") + P("TrainMonsters/0/ProgressBar"))->GetComponent<engine::ui::Slider>();
  EXPECT_NEAR(slot->Value(), 2.0 / 3, 0.03);
  // The rest of the unit: the world panel's timer asks, the reply moves it to the stock.
  Later(t / 3.0 + 1);
  ASSERT_TRUE(RunUntil([&] { return kind->MonsterCount == 1 && Idle(); }, 30));
  Frames(2);
  EXPECT_EQ(kind->MonsterTrainCount, 1);
  EXPECT_EQ(Text(Row(0) + "/Count"), "1");
  EXPECT_EQ(Text(P("TrainMonsters/0/Count")), "1");
}

}  // namespace
