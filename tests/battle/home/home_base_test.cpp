// The home base on the world panel after a real login: levels, building taps, collecting a
// yield through the real reply with its flight to the counter, the icons' bobbing, the
// tutorial pointers, the opponent's base on the PVP board, and a picture of it all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/factory/yield_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/yield/item.h"
#include "engine/ui/rect_transform.h"
#include "framework/content/global_pools.h"
#include "framework/popups/tip_panel.h"
#include "home_fixture.h"
#include "screens/building/base_level_panel.h"

namespace {

using hometest::CT;
using hometest::HomeWorld;

constexpr const char* kBases = "Canvas/UI/BattlePanel/Towers/Child/Bases/";

class HomeBase : public HomeWorld {
 protected:
  void TearDown() override {
    PlayerSystem::EventRefreshYield.UnsubscribeOwner(this);
    PlayerSystem::EventRefreshResources.UnsubscribeOwner(this);
    BattleSystem::IsEmbattle = false;
    BattleSystem::IsStartGame = false;
    HomeWorld::TearDown();
  }

  // What the HUD does with a collected yield: the flight from the building's icon to a counter.
  void FlyYieldsToACounter() {
    hud = engine::Node::Create("GamePanel");
    hud->AddComponent<engine::ui::RectTransform>();
    hud->SetParent(UIManager::Current->UI);
    Global::AddUIObjectPool<ItemFactory>("Item", 10, 2);
    Global::AddUIObjectPool<AddItemFactory>("AddItem", 10, 2);
    PlayerSystem::EventRefreshYield.Subscribe(this, [this](proto::ItemType type, int n) {
      if (type != proto::ItemType::Gold) return;
      flights.push_back(ItemFactory::Instance->CreateItem(type, n, hud, PlayerSystem::GoldBasePosition, counter,
                                                          {-60, 0, 0}));
    });
    PlayerSystem::EventRefreshResources.Subscribe(this, [this] { goldOnCounter.push_back(PlayerData::Gold); });
  }

  engine::Node* hud = nullptr;
  const engine::Vec3 counter{-300, 320, 0};
  std::vector<Item*> flights;
  std::vector<int> goldOnCounter;
};

TEST_F(HomeBase, ShowsTheLevelsAndPublishesWhereEachYieldIconSits) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) {
    EXPECT_EQ(LevelText(type), "LV.1") << type;
    EXPECT_FALSE(BarShown(type)) << type;
  }
  // The icon's place through the towers layer, its child, "Bases" and the building.
  engine::Node* gold = panel->goldBaseIcon->GetNode();
  engine::Vec3 sum = gold->LocalPosition();
  for (engine::Node* n = gold->Parent(); n != panel->GetNode(); n = n->Parent()) sum += n->LocalPosition();
  EXPECT_EQ(PlayerSystem::GoldBasePosition, sum);
  EXPECT_EQ(panel->goldBaseIconPosition, gold->LocalPosition());
  EXPECT_NE(PlayerSystem::GoldBasePosition, PlayerSystem::WoodBasePosition);
  // The icons from the "item" atlas.
  ASSERT_TRUE(panel->mainBaseIcon && panel->mainBaseIcon->GetSprite());
  EXPECT_EQ(panel->mainBaseIcon->GetSprite()->name, "mainbase");
  EXPECT_EQ(panel->monsterTowerIcon->GetSprite()->name, "monstertower");
  EXPECT_EQ(panel->woodBaseIcon->GetSprite()->name, "wood");
}

TEST_F(HomeBase, ABuildingTapOpensItsScreenOnlyAtTheHomeBase) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  auto shown = [] {
    engine::Node* n = UIManager::Current->UI->FindChild("BaseLevelPanel");
    return n && n->ActiveSelf() ? n->GetComponent<BaseLevelPanel>() : nullptr;
  };
  const char* names[] = {"MainBaseButton", "GoldBaseButton", "FoodBaseButton", "WoodBaseButton", "MonsterTowerButton"};
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) {
    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + names[type - 1]));
    Frames(20);
    BaseLevelPanel* screen = shown();
    ASSERT_NE(screen, nullptr) << names[type - 1];
    EXPECT_EQ(screen->conditionType, type);
    UIManager::ClosePanel<BaseLevelPanel>(Define::UILayer::UI);
    Frames(1);
  }
  BattleSystem::IsEmbattle = true;
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "GoldBaseButton"));
  Frames(20);
  EXPECT_EQ(shown(), nullptr);
  BattleSystem::IsEmbattle = false;
  BattleSystem::IsStartGame = true;
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "MainBaseButton"));
  Frames(20);
  EXPECT_EQ(shown(), nullptr);
}

TEST_F(HomeBase, CollectingGoldSendsTheRequestAndTheFlightLandsOnTheNewTotal) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_NO_FATAL_FAILURE(FlyYieldsToACounter());
  const int before = PlayerData::Gold;
  // Two hours of the gold base's yield.
  now += 2 * 3600 * 1000LL;
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "GoldBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGetYield), 1);
  // The yield reply is followed by the tutorial step, whatever the step.
  EXPECT_EQ(Received(ProtoID::C2SGuideStep), 1);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_GT(PlayerData::Gold, before);
  EXPECT_EQ(flights[0]->addCount, PlayerData::Gold - before);
  // Nothing is redrawn until the icon lands, about a second later.
  EXPECT_TRUE(goldOnCounter.empty());
  ASSERT_TRUE(RunUntil([&] { return !goldOnCounter.empty(); }, 10));
  EXPECT_EQ(goldOnCounter, std::vector<int>{PlayerData::Gold});
  Frames(2);
  EXPECT_EQ(ItemFactory::Instance->pool->ActiveCount(), 0);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 1);

  // A second login finds the server's total the client shows.
  const int shown = PlayerData::Gold;
  ASSERT_NO_FATAL_FAILURE(LoginAgain());
  EXPECT_EQ(PlayerData::Gold, shown);
}

TEST_F(HomeBase, NoYieldInPlacementModeOrOnThePVPBoardButDuringAPVEBattle) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  BattleSystem::IsEmbattle = true;
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "FoodBaseButton/IconButton"));
  BattleSystem::IsEmbattle = false;
  BattleSystem::Battle = Define::Battle::PVP;
  Frames(20);
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "FoodBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGetYield), 0);
  BattleSystem::Battle = Define::Battle::PVE;
  BattleSystem::IsStartGame = true;
  Frames(20);
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "FoodBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGetYield), 1);
}

TEST_F(HomeBase, AYieldIconRestsFiveSecondsThenBobsWithAmplitudeSevenAndPeriodPi) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "GoldBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  engine::Node* icon = panel->goldBaseIcon->GetNode();
  const engine::Vec3 rest = panel->goldBaseIconPosition;
  // Collected: time and phase at 0, at rest; it stays there for 5 s.
  EXPECT_EQ(icon->LocalPosition(), rest);
  Frames(60 * 5 - 30);
  EXPECT_EQ(icon->LocalPosition(), rest);
  // Then it bobs: up to 7 above and 7 below, back to the rest height every pi/2 s.
  float lo = 0, hi = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    Frames(1);
    const float dy = icon->LocalPosition().y - rest.y;
    EXPECT_EQ(icon->LocalPosition().x, rest.x);
    lo = std::min(lo, dy);
    hi = std::max(hi, dy);
  }
  EXPECT_NEAR(hi, 7, 0.05f);
  EXPECT_NEAR(lo, -7, 0.05f);
  // Phase after the collection's 5 s: 2 rad/s.
  EXPECT_NEAR(icon->LocalPosition().y - rest.y, 7 * std::sin(panel->goldRadian), 1e-3f);
  // Placement mode puts every icon back at rest and its time at 0.
  BattleSystem::IsEmbattle = true;
  Frames(1);
  EXPECT_EQ(icon->LocalPosition(), rest);
  EXPECT_EQ(panel->goldTime, 0);
}

TEST_F(HomeBase, TheYieldRepliesMoveTheTutorialFromGoldToFoodToWoodAndPointAtTheNextIcon) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow(Define::GuideStep::CollectGoldYield));
  PlayerData::GuideType = Define::GuideType::Guide;
  // Shown at step 7: the pointer at the gold icon.
  ASSERT_FALSE(guides.empty());
  EXPECT_EQ(guides.back(), "0:GoldBaseButton/IconButton");
  now += 3600 * 1000LL;
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "GoldBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::CollectFoodYield);
  EXPECT_EQ(guides.back(), "0:FoodBaseButton/IconButton");
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "FoodBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kBases) + "WoodBaseButton/IconButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::LevelupMainBaseDialog);
  EXPECT_EQ(guides.back(), "0");
  EXPECT_EQ(Received(ProtoID::C2SGuideStep), 3);
}

TEST_F(HomeBase, ThePVPBoardShowsTheOpponentsLevelsAndAReplyForOwnBuildingsLeavesThem) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  PlayerSystem::SendLevelupBuilding(CT::GoldBase);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_TRUE(BarShown(CT::GoldBase));
  ChallengeData::MainBaseLevel = 4;
  ChallengeData::GoldBaseLevel = 3;
  ChallengeData::FoodBaseLevel = 2;
  ChallengeData::WoodBaseLevel = 5;
  ChallengeData::MonsterTowerLevel = 6;
  BattleSystem::Battle = Define::Battle::PVP;
  panel->ShowChallengedBases();
  EXPECT_EQ(LevelText(CT::MainBase), "LV.4");
  EXPECT_EQ(LevelText(CT::MonsterTower), "LV.6");
  EXPECT_FALSE(BarShown(CT::GoldBase));
  // The player's own upgrade finishes on the server meanwhile (a speed-up from the building
  // screen): the opponent's levels stay on the board.
  PlayerSystem::SendBuildingSpeedup(CT::GoldBase);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::GoldBaseLevel, 2);
  EXPECT_EQ(LevelText(CT::GoldBase), "LV.3");
  // No building timer runs on the opponent's base.
  SetClock(PlayerData::GoldBaseLevelTime.UnixMilliseconds() + 5000);
  Frames(5);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SRefreshBuilding), 0);
  // Home again: the player's own levels.
  BattleSystem::Battle = Define::Battle::PVE;
  panel->ShowBases();
  EXPECT_EQ(LevelText(CT::GoldBase), "LV.2");
  EXPECT_EQ(LevelText(CT::MainBase), "LV.1");
}

TEST_F(HomeBase, PictureOfTheHomeBaseWithAnUpgradeRunning) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  PlayerSystem::SendLevelupBuilding(CT::MainBase);
  ASSERT_TRUE(RunUntilIdle());
  SetClock(PlayerData::MainBaseLevelTime.UnixMilliseconds() - 24'000);  // 60 % done
  Frames(7);
  ASSERT_TRUE(BarShown(CT::MainBase));
  EXPECT_NEAR(Bar(CT::MainBase)->Value(), 0.6f, 0.01f);
  UIManager::ClosePanel<TipPanel>(Define::UILayer::Top);  // the registration toast
  Frames(1);
  const std::string png = SavePng("home_base");
  ASSERT_FALSE(png.empty());

  // Across the bar's middle: filled at 30 % of its length, empty at 90 %; with 10 % done the
  // 30 % point is empty too.
  auto* rt = engine::ui::RectTransform::Of(Bar(CT::MainBase)->GetNode());
  ASSERT_NE(rt, nullptr);
  const auto c = rt->GetWorldCorners();  // screen pixels, y up
  const float y = (c[0].y + c[1].y) / 2;
  auto at = [&](float f) {
    return Renderer().ReadPixel(static_cast<int>(c[0].x + (c[3].x - c[0].x) * f), static_cast<int>(720 - y));
  };
  const std::uint32_t filled = at(0.3f), empty = at(0.9f);
  EXPECT_NE(filled, empty);
  SetClock(PlayerData::MainBaseLevelTime.UnixMilliseconds() - 54'000);
  Frames(7);
  EXPECT_NEAR(Bar(CT::MainBase)->Value(), 0.1f, 0.01f);
  EXPECT_EQ(at(0.3f), empty);
  EXPECT_NE(at(0.05f), empty);
}

}  // namespace
