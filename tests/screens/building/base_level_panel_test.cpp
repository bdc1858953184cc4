// The building screen shown directly on records filled by hand: what it shows per building, the
// level-up button's state, the running upgrade's bar, countdown and price against a server clock
// set by hand, the tutorial steps it carries, and what its buttons send.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/ui/button_effect.h"
#include "protocol/proto_id.h"
#include "screens/building/base_level_panel.h"
#include "screens/training/monster_list_item.h"
#include "screens/training/train_monster_panel.h"
#include "support/home_screens_world.h"

namespace {

using CT = PlayerSystem::ConditionType;
using L = Define::UILayer;
constexpr const char* kPanel = "Canvas/UI/BaseLevelPanel/";

class BuildingScreen : public homescreens::World {
 protected:
  BaseLevelPanel* Show(CT type) {
    BaseLevelPanel* p = UIManager::ShowPanel<BaseLevelPanel>({type});
    EXPECT_NE(p, nullptr);
    Frames(1);
    return p;
  }
  engine::Node* At(const std::string& path) { return manager->UI->Find("BaseLevelPanel/" + path); }
  bool Shown(const std::string& path) {
    engine::Node* n = At(path);
    return n && n->ActiveInHierarchy();
  }
  std::string Text(const std::string& path) { return TextAt(kPanel + path); }
  // An upgrade of `type` that ends `seconds` after the server clock.
  void Running(CT type, double seconds) {
    const DateTime finish = Now().AddSeconds(seconds);
    switch (type) {
      case CT::MainBase: PlayerData::MainBaseLevelMarkup = true, PlayerData::MainBaseLevelTime = finish; break;
      case CT::GoldBase: PlayerData::GoldBaseLevelMarkup = true, PlayerData::GoldBaseLevelTime = finish; break;
      case CT::FoodBase: PlayerData::FoodBaseLevelMarkup = true, PlayerData::FoodBaseLevelTime = finish; break;
      case CT::WoodBase: PlayerData::WoodBaseLevelMarkup = true, PlayerData::WoodBaseLevelTime = finish; break;
      case CT::MonsterTower: PlayerData::MonsterTowerMarkup = true, PlayerData::MonsterTowerLevelTime = finish; break;
    }
  }
  float Bar() { return At("ProgressBar")->GetComponent<engine::ui::Slider>()->Value(); }
};

TEST_F(BuildingScreen, GoldBaseShowsItsRowsAndTheUpgradePrice) {
  NewAccount();
  PlayerData::GoldBaseLevel = 2;
  Show(CT::GoldBase);
  const auto row = GlobalConfig::GetConditionReference(CT::GoldBase, 2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text("Title"), row->chinese_name());
  EXPECT_EQ(Text("Name"), row->chinese_name());
  EXPECT_EQ(Text("Level"), Global::LanguageText(8) + ":2");
  EXPECT_EQ(Text("Gold/Text"), "1200");
  EXPECT_EQ(Text("Wood/Text"), "800");
  EXPECT_EQ(Text("LevelupButton/Text"), Global::LanguageText(11));
  // Capacity, protection rate (a float, no trailing zeros) and yield of the gold mine's level-2 row.
  EXPECT_EQ(Text("OtherBaseDescription/Max"), Global::LanguageText(22) + "1200");
  EXPECT_EQ(Text("OtherBaseDescription/Percent"), Global::LanguageText(23) + "12.5%");
  EXPECT_EQ(Text("OtherBaseDescription/Yield"), Global::LanguageText(24) + "100");
  EXPECT_TRUE(Shown("OtherBaseDescription"));
  for (const char* hidden : {"MainBaseDescription", "Towers", "MonsterTowerDescription", "Monsters", "SpeedupButton",
                             "ProgressBar"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  EXPECT_TRUE(Shown("LevelupButton"));
  EXPECT_TRUE(Shown("Gold"));
  EXPECT_TRUE(Shown("Wood"));
  // The building's own sprite at its native size (the gold base shows the coins).
  auto* icon = At("Icon/Image")->GetComponent<engine::ui::Image>();
  ASSERT_NE(icon->GetSprite(), nullptr);
  EXPECT_EQ(icon->GetSprite()->name, "gold");
  Png("building_goldbase");
}

TEST_F(BuildingScreen, FoodAndWoodBasesReadTheirOwnColumns) {
  NewAccount();
  Show(CT::FoodBase);
  EXPECT_EQ(Text("OtherBaseDescription/Max"), Global::LanguageText(22) + "500");
  EXPECT_EQ(Text("OtherBaseDescription/Percent"), Global::LanguageText(23) + "10%");
  EXPECT_EQ(Text("OtherBaseDescription/Yield"), Global::LanguageText(25) + "60");
  PlayerData::WoodBaseLevel = 4;
  Show(CT::WoodBase);
  EXPECT_EQ(Text("OtherBaseDescription/Percent"), Global::LanguageText(23) + "17.5%");
  EXPECT_EQ(Text("OtherBaseDescription/Yield"), Global::LanguageText(26) + "220");
  EXPECT_EQ(Text("Gold/Text"), "4800");
}

// One short of either cost greys and disables the level-up button; exactly the cost enables it.
TEST_F(BuildingScreen, LevelupButtonNeedsTheWholeCost) {
  NewAccount();
  const auto row = GlobalConfig::GetConditionReference(CT::MainBase, 1);
  ASSERT_NE(row, nullptr);
  struct Case {
    int gold, wood;
    bool enabled;
  } cases[] = {{row->gold() - 1, row->wood(), false},
               {row->gold(), row->wood() - 1, false},
               {row->gold(), row->wood(), true},
               {row->gold() + 1000, row->wood() + 1000, true},
               {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " gold, " + std::to_string(c.wood) + " wood");
    PlayerData::Gold = c.gold;
    PlayerData::Wood = c.wood;
    Show(CT::MainBase);
    auto* image = At("LevelupButton")->GetComponent<engine::ui::Image>();
    auto* button = At("LevelupButton")->GetComponent<ButtonEffect>();
    EXPECT_EQ(button->IsInteractable(), c.enabled);
    EXPECT_EQ(image->GetMaterial() != nullptr, !c.enabled);
    Frames(5);  // the scale back to one
    EXPECT_FLOAT_EQ(At("LevelupButton")->LocalScale().x, 1.0f);
  }
  // Disabled, a tap sends nothing; enabled, it asks for the upgrade.
  PlayerData::Gold = row->gold() - 1;
  PlayerData::Wood = row->wood();
  Show(CT::MainBase);
  Tap(At("LevelupButton"));
  Frames(30);
  EXPECT_TRUE(Sent().empty());
  PlayerData::Gold = row->gold();
  Show(CT::MainBase);
  ASSERT_TRUE(At("LevelupButton")->GetComponent<ButtonEffect>()->IsInteractable());
  Tap(At("LevelupButton"));
  Frames(30);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2SLevelupBuilding});
}

// While an upgrade runs: costs hidden, bar, countdown with hours and the price; 1 diamond below
// 179.5 s, 2 from 179.5 s (rounded to 180). The timer follows the server clock every 0.1 s.
TEST_F(BuildingScreen, RunningUpgradeCountsDownAgainstTheServerClock) {
  NewAccount();
  const auto row = GlobalConfig::GetConditionReference(CT::GoldBase, 1);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->time(), 60);
  Running(CT::GoldBase, 30);
  Show(CT::GoldBase);
  EXPECT_FALSE(Shown("LevelupButton"));
  EXPECT_FALSE(Shown("Gold"));
  EXPECT_FALSE(Shown("Wood"));
  EXPECT_TRUE(Shown("SpeedupButton"));
  EXPECT_TRUE(Shown("ProgressBar"));
  EXPECT_EQ(Text("SpeedupButton/Text"), Global::LanguageText(20));
  EXPECT_NEAR(Bar(), 0.5, 0.01);
  EXPECT_EQ(Text("SpeedupButton/Price"), "1");
  EXPECT_EQ(Text("Countdown").substr(0, 6), "00:00:");

  // The clock set by hand: the countdown is the whole remaining seconds plus one.
  SetClock(PlayerData::GoldBaseLevelTime.AddSeconds(-3725.4));
  Frames(7);  // the next 0.1 s tick of the screen
  const std::string c = Text("Countdown");
  EXPECT_TRUE(c == "01:02:05" || c == "01:02:06") << c;
  EXPECT_EQ(Text("SpeedupButton/Price"), std::to_string(3725 / 180 + 1));
  EXPECT_FLOAT_EQ(Bar(), 0.0f);

  struct Case {
    double remaining;
    const char* price;
  } cases[] = {{179.4, "1"}, {179.5, "2"}, {359.4, "2"}, {359.5, "3"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.remaining);
    // The screen's timer and the clock's tick run on the same step; set the clock right after
    // the clock ticked and read what the screen made of it at its own next run.
    BaseLevelPanel* p = UIManager::GetPanel<BaseLevelPanel>(L::UI);
    Singleton<ServerTime>::Instance()->DateTime = PlayerData::GoldBaseLevelTime.AddSeconds(-k.remaining);
    p->RefreshTime();
    EXPECT_EQ(Text("SpeedupButton/Price"), k.price);
  }

  // Ten seconds of play are a hundred ticks: the countdown falls by ten.
  SetClock(PlayerData::GoldBaseLevelTime.AddSeconds(-20.05));
  Frames(7);
  const std::string before = Text("Countdown");
  EXPECT_TRUE(before == "00:00:21" || before == "00:00:20") << before;
  Frames(600);
  EXPECT_EQ(std::stoi(before.substr(6)) - std::stoi(Text("Countdown").substr(6)), 10) << before << " " << Text("Countdown");
  // Past the finish time: "00:00:00" and the timer stops.
  Frames(13 * 60);
  EXPECT_EQ(Text("Countdown"), "00:00:00");
  BaseLevelPanel* p = UIManager::GetPanel<BaseLevelPanel>(L::UI);
  EXPECT_FALSE(p->IsInvoking(BaseLevelPanel::kRefreshTime));
  EXPECT_FLOAT_EQ(Bar(), 1.0f);
  Png("building_upgrading");
}

TEST_F(BuildingScreen, SpeedupAsksTheServerAndCloseStopsTheTimer) {
  NewAccount();
  Running(CT::MainBase, 600);
  Show(CT::MainBase);
  Tap(At("SpeedupButton"));
  Frames(30);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2SBuildingSpeedup});
  BaseLevelPanel* p = UIManager::GetPanel<BaseLevelPanel>(L::UI);
  EXPECT_TRUE(p->IsInvoking(BaseLevelPanel::kRefreshTime));
  Tap(At("CloseButton"));
  Frames(30);
  EXPECT_FALSE(Panel("BaseLevelPanel")->ActiveSelf());
  EXPECT_FALSE(p->IsInvoking(BaseLevelPanel::kRefreshTime));
  EXPECT_EQ(p->countdown->GetText(), "");
}

// The main base lists the towers its next level unlocks, centred by their count.
TEST_F(BuildingScreen, MainBaseShowsTheUnlockedTowersSpreadByCount) {
  NewAccount();
  Show(CT::MainBase);
  EXPECT_TRUE(Shown("MainBaseDescription"));
  EXPECT_TRUE(Shown("Towers"));
  EXPECT_EQ(Text("MainBaseDescription/Text"), Global::LanguageText(18));
  EXPECT_EQ(Text("MainBaseDescription/Unlock"), Global::LanguageText(19));
  // Level 1's row unlocks three towers.
  EXPECT_FLOAT_EQ(At("Towers/0")->LocalPosition().x, -160);
  EXPECT_FLOAT_EQ(At("Towers/1")->LocalPosition().x, 0);
  EXPECT_FLOAT_EQ(At("Towers/2")->LocalPosition().x, 160);
  const auto tower = GlobalConfig::GetTowerReference(104, 1);
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(At("Towers/0/Icon")->GetComponent<engine::ui::Image>()->GetSprite()->name, tower->tower_icon());
  Png("building_mainbase");

  // Two towers (and pieces that name none: skipped) at -80 and 80, the third group hidden.
  auto& rows = GlobalConfig::conditionList;
  for (auto& r : rows) {
    if (r->condition_type() == CT::MainBase && r->level() == 1) {
      auto copy = std::make_shared<proto::ConditionReference>(*r);
      copy->set_unlock_tower("104,,abc,999,110");
      r = copy;
    }
  }
  Show(CT::MainBase);
  EXPECT_TRUE(Shown("Towers/0"));
  EXPECT_TRUE(Shown("Towers/1"));
  EXPECT_FALSE(Shown("Towers/2"));
  EXPECT_FLOAT_EQ(At("Towers/0")->LocalPosition().x, -80);
  EXPECT_FLOAT_EQ(At("Towers/1")->LocalPosition().x, 80);
  // One tower in the middle.
  for (auto& r : rows) {
    if (r->condition_type() == CT::MainBase && r->level() == 1) {
      auto copy = std::make_shared<proto::ConditionReference>(*r);
      copy->set_unlock_tower("110");
      r = copy;
    }
  }
  Show(CT::MainBase);
  EXPECT_FLOAT_EQ(At("Towers/0")->LocalPosition().x, 0);
  EXPECT_FALSE(Shown("Towers/1"));
}

TEST_F(BuildingScreen, MonsterTowerListsTheStockAndOpensTraining) {
  NewAccount();
  MonsterSystem::PVPMonsterDatas[0]->MonsterCount = 3;
  MonsterSystem::PVPMonsterDatas[2]->MonsterCount = 1;
  Show(CT::MonsterTower);
  EXPECT_TRUE(Shown("MonsterTowerDescription"));
  EXPECT_TRUE(Shown("Monsters"));
  EXPECT_EQ(Text("MonsterTowerDescription/Text"), Global::LanguageText(27));
  EXPECT_EQ(Text("MonsterTowerDescription/TrainButton/Text"), Global::LanguageText(28));
  BaseLevelPanel* p = UIManager::GetPanel<BaseLevelPanel>(L::UI);
  ASSERT_EQ(p->monsterList.size(), 2u);
  EXPECT_EQ(p->monsterList[0]->node().Name(), "0");
  EXPECT_EQ(p->monsterList[1]->node().Name(), "2");
  EXPECT_EQ(TextAt(std::string(kPanel) + "Monsters/ScrollView/Viewport/Content/0/Count"), "3");
  EXPECT_EQ(TextAt(std::string(kPanel) + "Monsters/ScrollView/Viewport/Content/2/Count"), "1");
  Png("building_monstertower");
  // A redraw reuses the rows; a kind whose stock is gone leaves its row hidden.
  MonsterSystem::PVPMonsterDatas[0]->MonsterCount = 0;
  PlayerSystem::EventRefreshTrainMonster.Raise();
  ASSERT_EQ(p->monsterList.size(), 2u);
  EXPECT_TRUE(p->monsterList[0]->node().ActiveSelf());
  EXPECT_FALSE(p->monsterList[1]->node().ActiveSelf());
  EXPECT_EQ(p->monsterList[0]->count->GetText(), "1");

  Tap(At("MonsterTowerDescription/TrainButton"));
  Frames(30);
  EXPECT_FALSE(Panel("BaseLevelPanel")->ActiveSelf());
  ASSERT_NE(Panel("TrainMonsterPanel"), nullptr);
  EXPECT_TRUE(Panel("TrainMonsterPanel")->ActiveSelf());
  EXPECT_EQ(UIManager::GetPanel<TrainMonsterPanel>(L::UI)->openTrainMonsterType, Define::OpenTrainMonsterType::MonsterTower);
}

// Before the monster-tower tutorial is done every redraw of the monster tower shows its dialog.
TEST_F(BuildingScreen, MonsterTowerTutorialDialogOnEveryRedraw) {
  NewAccount();
  PlayerData::MonsterTowerGuide = false;
  Show(CT::MonsterTower);
  EXPECT_EQ(calls.Count("guide:1"), 1);
  PlayerSystem::EventRefreshTrainMonster.Raise();
  PlayerSystem::EventRefreshBuilding.Raise(CT::MonsterTower);
  EXPECT_EQ(calls.Count("guide:1"), 3);
  // The dialog's button moves the tutorial to its train step: the hint points at the train button.
  PlayerData::MonsterTowerGuideStep = Define::MonsterTowerGuideStep::TrainMonster;
  PlayerSystem::OnMonsterTowerGuide();
  EXPECT_EQ(calls.Count("guide:1:TrainButton"), 1);
  Tap(At("MonsterTowerDescription/TrainButton"));
  Frames(30);
  EXPECT_EQ(PlayerData::MonsterTowerGuideStep, Define::MonsterTowerGuideStep::Monster);
  EXPECT_EQ(calls.Count("guide-close"), 1);
  // Done: no more dialogs.
  PlayerData::MonsterTowerGuide = true;
  Show(CT::MonsterTower);
  EXPECT_EQ(calls.Count("guide:1"), 3);
}

// Main tutorial steps 11 to 14 as the building screen carries them.
TEST_F(BuildingScreen, MainTutorialLevelupSpeedupClose) {
  NewAccount();
  PlayerData::GuideStep = Define::GuideStep::LevelupMainBase;
  Show(CT::MainBase);
  EXPECT_EQ(calls.Count("guide:0:LevelupButton"), 1);  // the show raises the step's hint
  // The level-up reply: step 12, saved.
  Running(CT::MainBase, 60);
  PlayerSystem::EventRefreshBuilding.Raise(CT::MainBase);
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::SpeedupMainBase);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2SGuideStep});
  PlayerSystem::OnRefreshGuideStep();  // the step's reply
  EXPECT_EQ(calls.Count("guide:0:SpeedupButton"), 1);
  // The speed-up reply: step 13, saved; the hint moves to the close button.
  PlayerData::MainBaseLevelMarkup = false;
  PlayerData::MainBaseLevel = 2;
  PlayerSystem::EventBuildingSpeedup.Raise(CT::MainBase);
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::CloseMainBase);
  EXPECT_EQ(Sent(), std::vector<int>{ProtoID::C2SGuideStep});
  PlayerSystem::OnRefreshGuideStep();
  EXPECT_EQ(calls.Count("guide:0:CloseButton"), 1);
  // Closing moves it to 14 without sending it.
  int raised = 0;
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [&raised] { ++raised; });
  Tap(At("CloseButton"));
  Frames(30);
  PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this);
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::ClickTower);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(Sent().empty());
}

// Hidden, the screen still redraws on the building events, for whatever building they name.
TEST_F(BuildingScreen, HiddenScreenFollowsTheBuildingEvents) {
  NewAccount();
  Show(CT::GoldBase);
  UIManager::ClosePanel<BaseLevelPanel>(L::UI);
  PlayerData::FoodBaseLevel = 3;
  PlayerSystem::EventRefreshBuilding.Raise(CT::FoodBase);
  BaseLevelPanel* p = UIManager::GetPanel<BaseLevelPanel>(L::UI);
  EXPECT_EQ(p->conditionType, CT::FoodBase);
  EXPECT_EQ(p->level->GetText(), Global::LanguageText(8) + ":3");
  // A type no building has draws no building and does not crash.
  PlayerSystem::EventRefreshBuilding.Raise(static_cast<CT>(7));
  EXPECT_FALSE(p->otherBaseDescription->ActiveSelf());
  // The tutorial does not point at a hidden screen's buttons.
  UIManager::ClosePanel<BaseLevelPanel>(L::UI);
  PlayerData::GuideStep = Define::GuideStep::LevelupMainBase;
  PlayerSystem::OnRefreshGuideStep();
  EXPECT_EQ(calls.Count("guide:0:LevelupButton"), 0);
}

}  // namespace
