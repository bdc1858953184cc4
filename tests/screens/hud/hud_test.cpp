// The HUD on the game scene: counters, the placement mode with its slides, the wave start, the
// countdown, pause and quit, the yield flight.
#include "hud_fixture.h"

#include "battle/factory/yield_factories.h"
#include "battle/hubs/monster_system.h"
#include "framework/popups/notice_panel.h"

namespace {

using hudtest::Hud;

TEST_F(Hud, GameSceneShowsTheHudAboveTheWorldPanel) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  // Both panels sit in the same UI layer, so their sibling order decides which one covers the
  // other. The scene's entry shows the HUD before the world panel, so creation order alone would
  // leave the HUD underneath.
  engine::Node* ui = UIManager::Current->LayerRoot(Define::UILayer::UI);
  engine::Node* world = ui->FindChild("BattlePanel");
  ASSERT_NE(world, nullptr);
  EXPECT_GT(hud->GetNode()->SiblingIndex(), world->SiblingIndex()) << "the board would cover the HUD";
  EXPECT_EQ(TextAt("WaveStartButton/Text"), "开战");
  EXPECT_EQ(TextAt("PlunderStartButton/Text"), "掠夺");
  EXPECT_EQ(TextAt("CustomButton/Text"), "关卡");
  EXPECT_EQ(TextAt("TrainMonsterButton/Text"), "训练");
  EXPECT_EQ(TextAt("EmbattleButton/Text"), "布阵");
  EXPECT_EQ(TextAt("Mask/Buttons/DestroyButton/Text"), "拆除");
  EXPECT_EQ(TextAt("Mask/Buttons/ResetButton/Text"), "重置");
  EXPECT_EQ(TextAt("Level/Title"), "关卡");
  // The tower list: one row per tower kind of the player, the first one selected.
  ASSERT_FALSE(PlayerSystem::TowerDatas.empty());
  // With the record known to be non-empty, equal sizes also prove that the row list has a first
  // element, which the front() calls below need.
  ASSERT_EQ(hud->towerItemList.size(), PlayerSystem::TowerDatas.size());
  EXPECT_EQ(PlayerSystem::SelectTower, PlayerSystem::TowerDatas.front());
  EXPECT_TRUE(hud->towerItemList.front()->isSelect);
  EXPECT_EQ(hud->towerInfo->towerData, PlayerSystem::TowerDatas.front());
  EXPECT_FALSE(SavePng("hud_home").empty());
}

TEST_F(Hud, CountersFollowThePlayerRecord) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  // The plain digits match only while the totals after login are small enough for the HUD not to
  // shorten them.
  EXPECT_EQ(TextAt("Diamond/Text"), std::to_string(PlayerData::Diamond));
  EXPECT_EQ(TextAt("Gold/Text"), std::to_string(PlayerData::Gold));
  EXPECT_EQ(TextAt("Food/Text"), std::to_string(PlayerData::Food));
  EXPECT_EQ(TextAt("Wood/Text"), std::to_string(PlayerData::Wood));
  // A new record from the server (a relogin with other totals) and the refresh event.
  Sql("UPDATE accounts SET gold = 1234567, diamond = 42, food = 900, wood = 7 WHERE id = " +
      std::to_string(AccountId(account)));
  // The SQL changes only the server's row. Logging in again brings the totals to the client, and
  // the refresh event makes the panel that is already open read them.
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerSystem::OnRefreshResources();
  // Large totals are shortened to rounded thousands: 1234567 / 1000 = 1234.567, shown as 1235K.
  // The 900 below stays in full.
  EXPECT_EQ(TextAt("Gold/Text"), "1235K");
  EXPECT_EQ(TextAt("Diamond/Text"), "42");
  EXPECT_EQ(TextAt("Food/Text"), "900");
  EXPECT_EQ(TextAt("Wood/Text"), "7");
}

TEST_F(Hud, PlacementModeSlidesInAndOutAndSavesTheLayout) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const float diamondY = hud->diamondPositionY;
  EXPECT_FLOAT_EQ(Y("Diamond"), diamondY);
  // Diamond and Weight trade places: one rests at diamondY while the other is parked 150 higher,
  // and the placement mode swaps them. A path that isn't found gives -99999, so a missing node
  // fails these checks too.
  EXPECT_FLOAT_EQ(Y("Weight"), diamondY + 150);
  EXPECT_FLOAT_EQ(hud->buttons->LocalPosition().x, -500);
  EXPECT_FALSE(BattleSystem::IsEmbattle);

  ASSERT_NO_FATAL_FAILURE(TapHud("EmbattleButton"));
  // At 64 frames a second the 0.3 s delay is 19.2 frames, so 27 frames (0.42 s) land about halfway
  // through the 0.25 s slide. The 16 frames further down bring the total to 0.67 s, past its end
  // at 0.55 s.
  Frames(19 + 8);  // the action 0.3 s after the tap, then part of the slide
  EXPECT_TRUE(BattleSystem::IsEmbattle);
  EXPECT_EQ(TextAt("EmbattleButton/Text"), "完成");
  const float mid = Y("Diamond");
  EXPECT_GT(mid, diamondY);
  EXPECT_LT(mid, diamondY + 150) << "a slide, not a jump";
  Frames(16);  // 0.25 s in all
  EXPECT_FLOAT_EQ(Y("Diamond"), diamondY + 150);
  EXPECT_FLOAT_EQ(Y("Weight"), diamondY);
  EXPECT_FLOAT_EQ(hud->buttons->LocalPosition().x, 30);
  // Shown is also false for a path that isn't found, so a button renamed in the panel must be
  // renamed in this list too.
  for (const char* b : {"ShopButton", "SetupButton", "CustomButton", "TrainMonsterButton", "ChallengedInfoButton"})
    EXPECT_FALSE(Shown(b)) << b;
  EXPECT_TRUE(Shown("WaveStartButton"));
  EXPECT_TRUE(Shown("Mask/Buttons/DestroyButton"));
  // Entering empties the tower panel and clears the frames.
  EXPECT_EQ(hud->towerInfo->towerData, nullptr);
  for (TowerListItem* row : hud->towerItemList) EXPECT_FALSE(row->isSelect);
  EXPECT_EQ(TextAt("Weight"), std::to_string(GamePanel::WeightInUse()) + "/" + std::to_string(GamePanel::WeightCapacity()));

  // The save is checked as a difference, so layout messages received before this point don't
  // matter.
  const int saves = Received(ProtoID::C2SKeepEmbattle);
  ASSERT_NO_FATAL_FAILURE(TapHud("EmbattleButton"));
  // 36 frames are 0.5625 s, just over the 0.55 s that the press delay and the slide take together.
  Frames(19 + 17);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(BattleSystem::IsEmbattle);
  EXPECT_EQ(TextAt("EmbattleButton/Text"), "布阵");
  EXPECT_FLOAT_EQ(Y("Diamond"), diamondY);
  EXPECT_FLOAT_EQ(Y("Weight"), diamondY + 150);
  EXPECT_FLOAT_EQ(hud->buttons->LocalPosition().x, -500);
  EXPECT_TRUE(Shown("ShopButton"));
  EXPECT_EQ(Received(ProtoID::C2SKeepEmbattle), saves + 1) << "leaving the placement mode saves the layout";
}

TEST_F(Hud, WaveStartRunsTheBattleAndTheCountdown) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const int saves = Received(ProtoID::C2SKeepEmbattle);
  ASSERT_NO_FATAL_FAILURE(TapHud("WaveStartButton"));
  Frames(20 + 17);
  ASSERT_TRUE(BattleSystem::IsStartGame);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SKeepEmbattle), saves + 1);
  for (const char* b : {"WaveStartButton", "EmbattleButton", "ShopButton", "SetupButton", "CustomButton",
                        "PlunderStartButton", "TrainMonsterButton", "ChallengedInfoButton", "Mask/Buttons"})
    EXPECT_FALSE(Shown(b)) << b;
  EXPECT_FLOAT_EQ(Y("AddGold"), hud->addGoldPositionY - 150);
  EXPECT_FLOAT_EQ(Y("Wave"), hud->wavePositionY - 150);
  EXPECT_FLOAT_EQ(Y("Countdown"), hud->countdownPositionY - 150);
  EXPECT_FLOAT_EQ(Y("QuitButton"), hud->quitPositionY - 150) << "after the tutorial the quit button comes in";
  EXPECT_EQ(TextAt("AddGold/Text"), "0");
  EXPECT_EQ(TextAt("Countdown"), "05:00");
  const int waves = GlobalConfig::GetWaveCount(PlayerData::CurrentCustom);
  ASSERT_GT(waves, 0);
  // A wave number past the last one is held at the total: with 10 waves, 11 reads 10/10.
  BattleSystem::OnRefreshWave(waves + 1);
  EXPECT_EQ(TextAt("Wave"), "波数  " + std::to_string(waves) + "/" + std::to_string(waves));
  // Gains in the battle add up on the gain counters.
  PlayerSystem::EventRefreshItem.Raise(proto::ItemType::Gold, 30);
  PlayerSystem::EventRefreshItem.Raise(proto::ItemType::Gold, 12);
  // The diamond gain must leave the gold counter at 30 + 12 = 42.
  PlayerSystem::EventRefreshItem.Raise(proto::ItemType::Diamond, 5);
  EXPECT_EQ(TextAt("AddGold/Text"), "42");
  EXPECT_EQ(TextAt("AddFood/Text"), "0");
  Frames(64 * 3);
  EXPECT_FALSE(SavePng("hud_battle").empty());
}

TEST_F(Hud, CountdownShowsFiveMinutesAndTimesOutOnce) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  int timeouts = 0;
  // The handler refers to a local variable, so it has to be unsubscribed before the test returns.
  // Only non-fatal checks stand in between, so a failed one still gets there.
  BattleSystem::EventPVPCountdownTimeout.Subscribe(this, [&timeouts] { ++timeouts; });
  BattleSystem::IsStartGame = true;  // a battle without the board: only the HUD counts
  hud->BattleSystem_EventStartGame();
  EXPECT_EQ(TextAt("Countdown"), "05:00");
  // 299.5 s, half a second away from any change of the label. The next 64 frames reach 300.5 s,
  // just past the end.
  Frames(64 * 299 + 32);
  EXPECT_EQ(TextAt("Countdown"), "00:01");
  EXPECT_EQ(timeouts, 0);
  Frames(64);
  EXPECT_EQ(TextAt("Countdown"), "00:00");
  EXPECT_EQ(timeouts, 1);
  Frames(64 * 3);
  EXPECT_EQ(timeouts, 1);
  // A stop before the end prevents the time-out.
  hud->BattleSystem_EventStartGame();
  // 10 s before the stop and 300 s after it exceed the full five minutes, so a countdown still
  // running would raise the count to 2.
  Frames(64 * 10);
  BattleSystem::OnStopPVPCountdown();
  Frames(64 * 300);
  EXPECT_EQ(timeouts, 1);
  BattleSystem::EventPVPCountdownTimeout.UnsubscribeOwner(this);
  // This flag belongs to BattleSystem, not to the fixture, so it would otherwise stay set after
  // the test.
  BattleSystem::IsStartGame = false;
}

TEST_F(Hud, QuitAsksAndPausesTheBattle) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(TapHud("WaveStartButton"));
  Frames(20 + 17);
  ASSERT_TRUE(BattleSystem::IsStartGame);
  ASSERT_NO_FATAL_FAILURE(TapHud("QuitButton"));
  // 20 frames are 0.3125 s, enough for the delayed press action to run.
  Frames(20);
  engine::Node* notice = UIManager::Current->LayerRoot(Define::UILayer::Top)->FindChild("NoticePanel");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->ActiveSelf());
  EXPECT_TRUE(PlayerSystem::IsPause);
  EXPECT_FALSE(SavePng("hud_quit").empty());
}

TEST_F(Hud, YieldIconFliesToItsCounter) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NE(ItemFactory::Instance, nullptr) << "the HUD makes the item pools";
  ItemFactory* pools = ItemFactory::Instance;
  PlayerSystem::EventRefreshYield.Raise(proto::ItemType::Wood, 25);
  ASSERT_EQ(ItemFactory::Instance->pool->ActiveCount(), 1);
  Frames(64 * 2);
  EXPECT_EQ(ItemFactory::Instance->pool->ActiveCount(), 0) << "the flight ended at the counter";
  PlayerSystem::EventRefreshYield.Raise(proto::ItemType::Exp, 25);
  // The wood icon counted as active without a frame passing, so a flight for this kind would show
  // here at once as well.
  EXPECT_EQ(ItemFactory::Instance->pool->ActiveCount(), 0) << "no flight for other kinds";
  // Shown again (after every door) the panel keeps its pools.
  UIManager::ShowPanel<GamePanel>();
  // Comparing with the pointer kept from the start catches pools that were made anew, which a null
  // check would miss.
  EXPECT_EQ(ItemFactory::Instance, pools);
}

}  // namespace
