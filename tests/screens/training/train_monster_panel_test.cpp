// The training screen, its rows and slots, the monster info screen and the small stock row,
// shown directly on records filled by hand against a server clock set by hand.
#include <gtest/gtest.h>

#include "battle/hubs/dead_monster_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/ui/button_effect.h"
#include "protocol/proto_id.h"
#include "screens/building/base_level_panel.h"
#include "screens/training/monster_info_panel.h"
#include "screens/training/monster_list_item.h"
#include "screens/training/train_monster_list_item.h"
#include "screens/training/train_monster_panel.h"
#include "screens/training/training_monster_list_item.h"
#include "support/home_screens_world.h"

namespace {

using L = Define::UILayer;
using OT = Define::OpenTrainMonsterType;
constexpr const char* kPanel = "Canvas/UI/TrainMonsterPanel/";

class TrainingScreen : public homescreens::World {
 protected:
  TrainMonsterPanel* Show(OT type = OT::None) {
    TrainMonsterPanel* p = UIManager::ShowPanel<TrainMonsterPanel>({type});
    EXPECT_NE(p, nullptr);
    Frames(1);
    return p;
  }
  std::shared_ptr<PVPMonsterData> Kind(int id) { return MonsterSystem::GetPVPMonsterData(id); }
  std::string Text(const std::string& path) { return TextAt(kPanel + path); }
  engine::Node* At(const std::string& path) { return manager->UI->Find("TrainMonsterPanel/" + path); }
  int Time(int id) { return GlobalConfig::GetConditionReference(id)->time(); }
  // Kind `id` in training: its running unit started `ago` seconds before the server clock.
  void Training(int id, int queued, double ago) {
    auto k = Kind(id);
    k->MonsterTrainMarkup = true;
    k->MonsterTrainCount = queued;
    k->MonsterTrainTime = Now().AddSeconds(-ago);
  }
};

// Stock and queue of every kind count against the tower's capacity, on the first showing too.
TEST_F(TrainingScreen, WeightCountsStockAndQueueOfEveryKind) {
  NewAccount();
  // Two kinds of weight 1 and 3 (swordsman and wyvern of the sample table).
  Kind(201)->MonsterCount = 2;
  Kind(202)->MonsterTrainCount = 4;
  Kind(202)->MonsterCount = 1;
  Show();
  const auto tower = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::MonsterTower, 1);
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(Text("MonsterMax"), Global::LanguageText(42) + ": " + std::to_string(2 * 1 + 5 * 3) + "/" +
                                    std::to_string(tower->monster_weight()));
  EXPECT_EQ(Text("Title"), Global::LanguageText(41));
  EXPECT_EQ(Text("Gold/Text"), "1000");
  EXPECT_EQ(Text("Food/Text"), "1000");
  // Every kind has a row, also with an empty stock, named by its index.
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  ASSERT_EQ(p->trainMonsters.size(), MonsterSystem::PVPMonsterDatas.size());
  EXPECT_EQ(Text("Monsters/ScrollView/Viewport/Content/0/Count"), "2");
  EXPECT_EQ(Text("Monsters/ScrollView/Viewport/Content/0/Price"),
            std::to_string(GlobalConfig::GetConditionReference(201)->food()));
  EXPECT_EQ(Text("Monsters/ScrollView/Viewport/Content/5/Count"), "0");
  // Nothing in training: no slot, no speed-up.
  EXPECT_FALSE(At("SpeedupButton")->ActiveSelf());
  for (auto* slot : p->trainingMonsters) EXPECT_FALSE(slot->node().ActiveSelf());
}

TEST_F(TrainingScreen, WeightTotalThirtyOfTheEdgeCase) {
  NewAccount();
  // A table of one kind of weight 5: 2 in stock, 4 queued.
  auto row = std::make_shared<proto::PVPMonsterReference>(*GlobalConfig::GetPVPMonsterReference(201));
  row->set_weight(5);
  MonsterSystem::PVPMonsterDatas.resize(1);
  Kind(201)->Reference = row;
  Kind(201)->MonsterCount = 2;
  Kind(201)->MonsterTrainCount = 4;
  Show();
  EXPECT_NE(Text("MonsterMax").find(": 30/"), std::string::npos) << Text("MonsterMax");
}

// A kind whose buildings are too low is grey, and its row still asks the server.
TEST_F(TrainingScreen, TooLowKindIsGreyButStillSends) {
  NewAccount();
  Show();
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  // 201 needs level 1 everywhere; 202 needs main base 2.
  EXPECT_EQ(p->trainMonsters[0]->icon->GetMaterial(), nullptr);
  EXPECT_NE(p->trainMonsters[1]->icon->GetMaterial(), nullptr);
  EXPECT_NE(p->trainMonsters[1]->food->GetMaterial(), nullptr);
  Tap(&p->trainMonsters[1]->node());
  Frames(30);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2STrainMonster});
  // Raised to level 5 all round: nothing grey.
  NewAccount(5);
  Show();
  for (auto* row : p->trainMonsters) EXPECT_EQ(row->icon->GetMaterial(), nullptr) << row->node().Name();
}

// Two kinds in training: two slots with their queues, the third hidden, the button the sum.
TEST_F(TrainingScreen, TwoKindsInTrainingShowTwoSlotsAndTheSummedPrice) {
  NewAccount(5);
  // 201: 30 s a unit, 10 s into its unit, 3 queued: 30 x 3 - 10 = 80 s left, 1 diamond.
  Training(201, 3, 10);
  // 203: 45 s a unit, 5 into its unit, 9 queued: 45 x 9 - 5 = 400 s left, 400 / 180 + 1 = 3.
  Training(203, 9, 5);
  ASSERT_EQ(Time(201), 30);
  ASSERT_EQ(Time(203), 45);
  Show();
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  EXPECT_TRUE(At("SpeedupButton")->ActiveSelf());
  EXPECT_EQ(Text("SpeedupButton/Price"), "4");
  EXPECT_EQ(Text("SpeedupButton/Text"), Global::LanguageText(20));
  ASSERT_EQ(p->trainingMonsters.size(), 3u);
  EXPECT_TRUE(p->trainingMonsters[0]->node().ActiveSelf());
  EXPECT_TRUE(p->trainingMonsters[1]->node().ActiveSelf());
  EXPECT_FALSE(p->trainingMonsters[2]->node().ActiveSelf());
  EXPECT_EQ(p->trainingMonsters[0]->pvpMonsterData->MonsterId, 201);
  EXPECT_EQ(p->trainingMonsters[1]->pvpMonsterData->MonsterId, 203);
  EXPECT_EQ(Text("TrainMonsters/0/Count"), "3");
  EXPECT_EQ(Text("TrainMonsters/1/Count"), "9");
  Frames(6);
  EXPECT_NEAR(p->trainingMonsters[0]->progressBar->Value(), 1.0 / 3, 0.02);
  Png("training_two_kinds");

  Tap(At("SpeedupButton"));
  Frames(30);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2SMonsterSpeedup});
  // The speed-up reply: both done, the button and the slots go.
  for (int id : {201, 203}) {
    Kind(id)->MonsterCount += Kind(id)->MonsterTrainCount;
    Kind(id)->MonsterTrainCount = 0;
    Kind(id)->MonsterTrainMarkup = false;
  }
  PlayerSystem::EventMonsterSpeedup.Raise();
  EXPECT_FALSE(At("SpeedupButton")->ActiveSelf());
  EXPECT_FALSE(p->trainingMonsters[0]->node().ActiveSelf());
  EXPECT_EQ(Text("Monsters/ScrollView/Viewport/Content/0/Count"), "3");
}

// Four kinds in training: three slots, all four priced.
TEST_F(TrainingScreen, AFourthKindInTrainingHasNoSlotButIsPriced) {
  NewAccount(5);
  for (int id : {201, 202, 203, 204}) Training(id, 1, 0);
  Show();
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  for (auto* slot : p->trainingMonsters) EXPECT_TRUE(slot->node().ActiveSelf());
  EXPECT_EQ(p->trainingMonsters[2]->pvpMonsterData->MonsterId, 203);
  EXPECT_EQ(Text("SpeedupButton/Price"), "4");
}

// The slot's bar is the progress of the unit now in training: 40 s into 60 s is 2/3, and it moves
// with the server clock.
TEST_F(TrainingScreen, SlotBarFollowsTheUnitInTraining) {
  NewAccount(5);
  ASSERT_EQ(Time(202), 60);
  Training(202, 2, 40);
  Show();
  TrainingMonsterListItem* slot = UIManager::GetPanel<TrainMonsterPanel>(L::UI)->trainingMonsters[0];
  Frames(1);
  EXPECT_NEAR(slot->progressBar->Value(), 2.0f / 3, 0.005);
  // Ten seconds later by the clock the slot has moved on by 1/6.
  Frames(600);
  EXPECT_NEAR(slot->progressBar->Value(), 2.0f / 3 + 1.0f / 6, 0.01);
  // Past the unit's end the bar stays full until the reply comes; the slot does not stop itself.
  SetClock(Now().AddSeconds(30));
  Frames(7);
  EXPECT_FLOAT_EQ(slot->progressBar->Value(), 1.0f);
  EXPECT_TRUE(slot->IsInvoking(TrainingMonsterListItem::kRefreshTime));
}

// Closing the screen opened from the monster tower shows the tower's screen again; from the HUD
// it only closes.
TEST_F(TrainingScreen, CloseReturnsToTheMonsterTowerOnlyWhenOpenedFromIt) {
  NewAccount();
  Show(OT::None);
  Tap(At("CloseButton"));
  Frames(30);
  EXPECT_FALSE(Panel("TrainMonsterPanel")->ActiveSelf());
  EXPECT_EQ(Panel("BaseLevelPanel"), nullptr);
  Show(OT::MonsterTower);
  Tap(At("CloseButton"));
  Frames(30);
  EXPECT_FALSE(Panel("TrainMonsterPanel")->ActiveSelf());
  ASSERT_NE(Panel("BaseLevelPanel"), nullptr);
  EXPECT_TRUE(Panel("BaseLevelPanel")->ActiveSelf());
  EXPECT_EQ(UIManager::GetPanel<BaseLevelPanel>(L::UI)->conditionType, PlayerSystem::ConditionType::MonsterTower);
}

// The monster-tower tutorial: half a second after a redraw the hint points at the first row;
// training a unit then ends the tutorial and saves it.
TEST_F(TrainingScreen, MonsterTowerTutorialPointsAtTheFirstRowThenEnds) {
  NewAccount();
  PlayerData::MonsterTowerGuide = false;
  PlayerData::MonsterTowerGuideStep = Define::MonsterTowerGuideStep::Monster;
  Show(OT::MonsterTower);
  Frames(20);
  EXPECT_EQ(calls.Count("guide:1:0"), 0);
  Frames(20);
  EXPECT_EQ(calls.Count("guide:1:0"), 1);
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  Tap(&p->trainMonsters[0]->node());
  Frames(30);
  EXPECT_EQ(calls.Count("guide-close"), 1);
  EXPECT_TRUE(PlayerData::MonsterTowerGuide);
  EXPECT_EQ(Sent(), (std::vector<int>{ProtoID::C2STrainMonster, ProtoID::C2SMonsterTowerGuide}));
  // Done: a redraw points at nothing.
  PlayerSystem::EventRefreshTrainMonster.Raise();
  Frames(60);
  EXPECT_EQ(calls.Count("guide:1:0"), 1);
}

TEST_F(TrainingScreen, InfoButtonShowsTheKindsValues) {
  NewAccount();
  Show();
  TrainMonsterPanel* p = UIManager::GetPanel<TrainMonsterPanel>(L::UI);
  Tap(p->trainMonsters[1]->node().Find("InfoButton"));
  Frames(30);
  EXPECT_TRUE(Sent().empty());  // the info button does not train
  ASSERT_NE(Panel("MonsterInfoPanel"), nullptr);
  EXPECT_TRUE(Panel("MonsterInfoPanel")->ActiveSelf());
  const auto m = GlobalConfig::GetPVPMonsterReference(202);
  const auto c = GlobalConfig::GetConditionReference(202);
  const std::string info = "Canvas/UI/MonsterInfoPanel/";
  EXPECT_EQ(TextAt(info + "Title"), Global::LanguageText(47));
  EXPECT_EQ(TextAt(info + "DescriptionFrame/Atk"), Global::LanguageText(2) + ":  " + std::to_string(m->atk()));
  EXPECT_EQ(TextAt(info + "DescriptionFrame/Spd"), Global::LanguageText(48) + ":  " + std::to_string(m->spd()));
  EXPECT_EQ(TextAt(info + "DescriptionFrame/Def"), Global::LanguageText(49) + ":  " + std::to_string(m->def()));
  EXPECT_EQ(TextAt(info + "DescriptionFrame/Hp"), Global::LanguageText(50) + ":  " + std::to_string(m->hp()));
  EXPECT_EQ(TextAt(info + "DescriptionFrame/Description"), m->chinese_description());
  EXPECT_EQ(TextAt(info + "TrainTime"), "训练时间：" + std::to_string(c->time()) + "秒");
  EXPECT_EQ(TextAt(info + "TrainConsumeTitle"), Global::LanguageText(52));
  EXPECT_EQ(TextAt(info + "Gold/Text"), std::to_string(c->gold()));
  EXPECT_EQ(TextAt(info + "Food/Text"), std::to_string(c->food()));
  EXPECT_EQ(TextAt(info + "Name"), "");
  MonsterInfoPanel* i = UIManager::GetPanel<MonsterInfoPanel>(L::UI);
  EXPECT_FLOAT_EQ(i->atkBar->Value(), m->atk() / 100.0f);
  EXPECT_FLOAT_EQ(i->spdBar->Value(), m->spd() / 500.0f);
  EXPECT_FLOAT_EQ(i->defBar->Value(), m->def() / 20.0f);
  EXPECT_FLOAT_EQ(i->hpBar->Value(), m->hp() / 1000.0f);
  Png("training_monster_info");
  Tap(manager->UI->Find("MonsterInfoPanel/CloseButton"));
  Frames(30);
  EXPECT_FALSE(Panel("MonsterInfoPanel")->ActiveSelf());
  EXPECT_TRUE(Panel("TrainMonsterPanel")->ActiveSelf());
}

// The small stock row takes a stock record or a kill tally entry.
TEST_F(TrainingScreen, MonsterListItemShowsIconAndCount) {
  NewAccount();
  engine::Node* row = Global::CreateUI(Define::UI::MonsterListItem, manager->UI);
  ASSERT_NE(row, nullptr);
  auto* item = row->AddComponent<MonsterListItem>();
  Kind(204)->MonsterCount = 7;
  item->SetContent(*Kind(204));
  EXPECT_EQ(item->count->GetText(), "7");
  EXPECT_EQ(item->icon->GetSprite()->name, Kind(204)->Reference->icon());
  DeadMonsterData dead;
  dead.MonsterId = 206;
  dead.MonsterCount = 2;
  dead.Reference = GlobalConfig::GetPVPMonsterReference(206);
  item->SetContent(dead);
  EXPECT_EQ(item->count->GetText(), "2");
  EXPECT_EQ(item->icon->GetSprite()->name, dead.Reference->icon());
}

TEST_F(TrainingScreen, TypicalScreen) {
  NewAccount(3);
  PlayerData::Gold = 12345678;
  Kind(201)->MonsterCount = 4;
  Kind(203)->MonsterCount = 2;
  Training(202, 2, 20);
  Show();
  Frames(10);
  EXPECT_EQ(Text("Gold/Text"), "12346K");
  Png("training");
}

}  // namespace
