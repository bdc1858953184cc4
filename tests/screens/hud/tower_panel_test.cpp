// The tower list and the tower panel on the game scene: reused rows, an upgrade and a speed-up
// against the server, the price and countdown of a running upgrade, the turn table, a tower taken
// from the list in the placement mode.
#include "hud_fixture.h"

#include <cmath>

#include "battle/tower/tower.h"
#include "framework/ui/button_effect.h"
#include "engine/input/pointer.h"
#include "engine/render/material.h"
#include "player/server_time.h"

namespace {

using hudtest::Hud;
using D = Define::Direction;

// Shrinks the list to two towers, then restores the full set, comparing the row pointers each
// time. A row that was created, destroyed or moved within the list would change that vector, even
// if the screen looked the same.
TEST_F(Hud, TowerRowsAreReusedAndHiddenNeverDestroyed) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  // A copy, so the towers handed to SetTowers below do not depend on the player records. At least
  // three are needed so that showing two leaves a row to hide.
  const auto all = PlayerSystem::TowerDatas;
  ASSERT_GE(all.size(), 3u);
  const std::vector<TowerListItem*> rows = hud->towerItemList;
  // Given out of their usual order, so the checks below prove that a row takes its tower from its
  // position in the argument: row 0 gets all[2] and row 1 gets all[0].
  hud->SetTowers({all[2], all[0]});
  ASSERT_EQ(hud->towerItemList, rows) << "no row made or dropped";
  EXPECT_EQ(rows[0]->towerData, all[2]);
  EXPECT_EQ(rows[1]->towerData, all[0]);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->GetNode()->ActiveSelf(), i < 2) << i;
  hud->SetTowers(all);
  ASSERT_EQ(hud->towerItemList, rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i]->GetNode()->ActiveSelf()) << i;
    EXPECT_EQ(rows[i]->towerData, all[i]);
    // Rows are found by path elsewhere, for example Content/0, so the name must stay equal to the
    // index after hiding and showing again.
    EXPECT_EQ(rows[i]->GetNode()->Name(), std::to_string(i));
  }
}

// Runs one upgrade from tap to finished level against the server. After each reply the client's
// records, the counters on screen and the buttons must agree, and the price read from the speed-up
// button is later used to check the diamonds spent.
TEST_F(Hud, UpgradeThenSpeedUpThroughTheTowerPanel) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const std::string id = std::to_string(AccountId(account));
  // A main base that allows the next level, enough to pay for it, 500 diamonds.
  Sql("UPDATE accounts SET guide_step = 16, pvp_guide = 1, monster_tower_guide = 1, gold = 100000, wood = 100000, "
      "food = 100000, diamond = 500 WHERE id = " + id);
  Sql("UPDATE buildings SET level = 5 WHERE type = 1 AND account_id = " + id);
  // The SQL above changes only the server's store. The client holds the records it got at login,
  // so it has to log in again before the scene is entered.
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(EnterScene());
  std::shared_ptr<TowerData> tower = PlayerSystem::TowerDatas.front();
  // The panel's buttons act on the tower it shows, and the row checks below read row 0, so both
  // must stand for the first tower.
  ASSERT_EQ(hud->towerInfo->towerData, tower);
  const int levelBefore = tower->TowerLevel;
  // Taken before the tap, because the gold spent is the cost given by the reference of the level
  // being left.
  const auto row = tower->Reference;
  ASSERT_NE(row, nullptr);
  const int goldBefore = PlayerData::Gold;

  ASSERT_NO_FATAL_FAILURE(TapAndWait("TowerInfo/LevelupButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SLevelupTower), 1);
  // Looked up again by id, so the checks do not rely on the pointer held from before the server's
  // reply still being the current record.
  tower = PlayerSystem::GetTowerData(tower->TowerId);
  ASSERT_NE(tower, nullptr);
  ASSERT_TRUE(tower->TowerLevelMarkup) << "the upgrade runs";
  EXPECT_EQ(PlayerData::Gold, goldBefore - row->gold());
  EXPECT_EQ(TextAt("Gold/Text"), std::to_string(PlayerData::Gold));
  Frames(8);
  EXPECT_TRUE(Shown("TowerInfo/SpeedupButton"));
  EXPECT_FALSE(Shown("TowerInfo/LevelupButton"));
  EXPECT_TRUE(Shown("Towers/ScrollView/Viewport/Content/0/ProgressBar"));
  const std::string price = TextAt("TowerInfo/SpeedupButton/Price");
  const double left = TowerInfo::RemainingSeconds(*tower);
  // One diamond for each full 180 seconds left, plus one, using integer division. With 400 seconds
  // left that is 400 / 180 = 2, plus 1, so 3.
  EXPECT_EQ(price, std::to_string(static_cast<int>(std::nearbyint(left)) / 180 + 1));
  EXPECT_FALSE(TextAt("TowerInfo/Countdown").empty());
  EXPECT_FALSE(SavePng("hud_tower_upgrading").empty());

  const int diamondsBefore = PlayerData::Diamond;
  ASSERT_NO_FATAL_FAILURE(TapAndWait("TowerInfo/SpeedupButton"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2STowerSpeedup), 1);
  // The amount comes from the button's own text, which ties what the player was shown to what the
  // server charged.
  EXPECT_EQ(PlayerData::Diamond, diamondsBefore - std::stoi(price)) << "diamonds spent as priced";
  EXPECT_EQ(TextAt("Diamond/Text"), std::to_string(PlayerData::Diamond));
  tower = PlayerSystem::GetTowerData(tower->TowerId);
  ASSERT_NE(tower, nullptr);
  EXPECT_FALSE(tower->TowerLevelMarkup);
  EXPECT_EQ(tower->TowerLevel, levelBefore + 1);
  Frames(4);
  EXPECT_FALSE(Shown("TowerInfo/SpeedupButton"));
  EXPECT_TRUE(Shown("TowerInfo/LevelupButton"));
  EXPECT_EQ(TextAt("Towers/ScrollView/Viewport/Content/0/Level"), std::to_string(levelBefore + 1));
  EXPECT_EQ(TextAt("TowerInfo/Tower/Level"), std::to_string(levelBefore + 1) + "级");
}

// Sets upgrade end times on the client by hand to test prices at the rounding edges, then lets a
// short upgrade run out against the server, which has no such upgrade running.
TEST_F(Hud, RunningUpgradeShowsItsPriceAndAsksOnceWhenItEnds) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  std::shared_ptr<TowerData> tower = PlayerSystem::TowerDatas.front();
  const DateTime now = Singleton<ServerTime>::Instance()->DateTime;
  struct Case {
    double left;
    const char* price;
  };
  // The seconds are rounded before the division. 179.6 becomes 180, and 180 / 180 + 1 gives 2,
  // where cutting off the fraction would give 1. 3600 gives 20 + 1 = 21, and 1 gives 0 + 1 = 1.
  for (const Case c : {Case{1, "1"}, Case{180.4, "2"}, Case{179.6, "2"}, Case{3600, "21"}}) {
    tower->TowerLevelMarkup = true;
    tower->TowerLevelTime = now.AddSeconds(c.left);
    hud->towerInfo->SetContent(tower);
    hud->towerInfo->RefreshTime();
    EXPECT_EQ(TextAt("TowerInfo/SpeedupButton/Price"), c.price) << c.left << " s left";
  }
  // Two seconds left: the row asks for the finished level once, the panel stops at 00:00:00.
  tower->TowerLevelTime = Singleton<ServerTime>::Instance()->DateTime.AddSeconds(2);
  PlayerSystem::OnRefreshTower(tower);
  Frames(8);
  EXPECT_EQ(TextAt("TowerInfo/Countdown"), "00:00:02");
  // Counted as a starting point, so that only requests sent after the countdown begins matter in
  // the check below.
  const int asked = Received(ProtoID::C2SRefreshTower);
  // Has to outlast the two seconds by a good margin, so that a timer which kept asking would show
  // up as a second request.
  Frames(64 * 4);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SRefreshTower), asked + 1) << "one request from the row";
  EXPECT_FALSE(hud->towerItemList.front()->IsInvoking("RefreshTime"));
  EXPECT_FALSE(Shown("TowerInfo/SpeedupButton")) << "the server's answer: no upgrade running";
  // An upgrade that ran out stops the panel's timer at 00:00:00.
  tower = PlayerSystem::GetTowerData(tower->TowerId);
  tower->TowerLevelMarkup = true;
  tower->TowerLevelTime = Singleton<ServerTime>::Instance()->DateTime.AddSeconds(-1);
  // Sets the field directly and calls RefreshTime by hand, so the expired time reaches the timer
  // step alone. The remaining time is below zero here and must be shown as zero.
  hud->towerInfo->towerData = tower;
  hud->towerInfo->RefreshTime();
  EXPECT_EQ(TextAt("TowerInfo/Countdown"), "00:00:00");
  EXPECT_FALSE(hud->towerInfo->IsInvoking("RefreshTime"));
}

// Checks the turn rules as plain functions of kind and facing, without a scene.
TEST(TowerTurns, SecondTapTurnsAlongTheKindsCycle) {
  struct Case {
    int type;
    D before, after;
    float angle;
  };
  // Kinds 1, 2 and 4 swap between two facings, while kind 3 goes Up, Left, Right, Down and back to
  // Up. The angle belongs to the new facing and depends on the kind: Left is 0 for kind 1 but 90
  // for kinds 3 and 4. An unknown kind, or a facing outside the kind's cycle, stays as it is with
  // angle -1.
  const Case cases[] = {
      {1, D::Right, D::Left, 0},   {1, D::Left, D::Right, 180}, {2, D::Down, D::Up, 0},   {2, D::Up, D::Down, 180},
      {3, D::Up, D::Left, 90},     {3, D::Left, D::Right, 270}, {3, D::Right, D::Down, 180},
      {3, D::Down, D::Up, 0},      {4, D::Left, D::Up, 0},      {4, D::Up, D::Left, 90},
      {0, D::None, D::None, -1},   {1, D::Up, D::Up, -1},       {4, D::Down, D::Down, -1},
      {9, D::Left, D::Left, -1},
  };
  for (const Case& c : cases) {
    const TowerListItem::Turn t = TowerListItem::NextFacing(c.type, c.before);
    EXPECT_EQ(t.facing, c.after) << "type " << c.type << " from " << static_cast<int>(c.before);
    EXPECT_EQ(t.angle, c.angle) << "type " << c.type << " from " << static_cast<int>(c.before);
  }
  // Kind 0 has no facing, and kinds 1 to 4 ignore the facing passed in and start at the one whose
  // angle is 0 in the table. Any other kind, such as 7 here, keeps what it was given.
  EXPECT_EQ(TowerListItem::DefaultFacing(0, D::Up), D::None);
  EXPECT_EQ(TowerListItem::DefaultFacing(1, D::Up), D::Left);
  for (int type : {2, 3, 4}) EXPECT_EQ(TowerListItem::DefaultFacing(type, D::Left), D::Up);
  EXPECT_EQ(TowerListItem::DefaultFacing(7, D::Down), D::Down);
}

TEST_F(Hud, PlacementModeTakesATowerFromTheListToDrag) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(TapAndWait("EmbattleButton"));
  ASSERT_TRUE(BattleSystem::IsEmbattle);
  const std::size_t before = BattleSystem::Towers.size();
  // A row the player can afford: the first one lighter than the free weight.
  const int free = GamePanel::WeightCapacity() - GamePanel::WeightInUse();
  int pick = -1;
  for (std::size_t i = 0; i < hud->towerItemList.size(); ++i) {
    const auto& d = hud->towerItemList[i]->towerData;
    // Strictly lighter, because a kind that weighs exactly the free weight is refused. With 5
    // free, a weight of 4 qualifies and 5 does not. The main base level must also be high enough,
    // or the row ignores the tap.
    if (d && d->Reference && d->Reference->weight() < free &&
        PlayerData::MainBaseLevel >= d->Reference->main_base_level()) {
      pick = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GE(pick, 0);
  ASSERT_NO_FATAL_FAILURE(TapHud("Towers/ScrollView/Viewport/Content/" + std::to_string(pick)));
  Frames(2);
  EXPECT_TRUE(hud->towerItemList[pick]->isSelect);
  ASSERT_EQ(BattleSystem::Towers.size(), before + 1) << "a new tower to drag";
  // The new tower is the last in the list. The entry is a handle whose Get can yield null, hence
  // the check before it is used.
  Tower* dragged = BattleSystem::Towers.back().Get();
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(dragged->TowerIndex, -1);
  EXPECT_EQ(hud->towerInfo->towerData, hud->towerItemList[pick]->towerData) << "the panel shows the tapped row";
  EXPECT_FALSE(hud->towerInfo->levelupButton->Interactable()) << "no upgrade in the placement mode";
  // Drag it over the board and keep holding.
  const engine::Vec2 from = dragged->GetNode()->Position().xy();
  engine::input::Pointer::InjectDown(from);
  Frames(2);
  // Twenty steps of (-12, 4) end at (-240, 80), the point where the pointer is released, so the
  // release adds no jump. A frame after each move lets the drag be handled step by step.
  for (int k = 1; k <= 20; ++k) {
    engine::input::Pointer::InjectMove(from + engine::Vec2(-12.0f * k, 4.0f * k));
    Frames(1);
  }
  EXPECT_FALSE(SavePng("hud_placement_drag").empty());
  engine::input::Pointer::InjectUp(from + engine::Vec2(-240, 80));
  Frames(64);
}

}  // namespace

namespace {

using hudtest::Hud;

// An empty name stands for an image without a material, which the tests below read as drawn in
// colour; a missing image gives the same result.
std::string MaterialOf(const engine::ui::Image* image) {
  return image && image->GetMaterial() ? image->GetMaterial()->Name() : "";
}

// The first row whose kind `pred` accepts, or -1.
template <class P>
int RowWhere(GamePanel* hud, P pred) {
  for (std::size_t i = 0; i < hud->towerItemList.size(); ++i) {
    const auto& d = hud->towerItemList[i]->towerData;
    // Rows without a tower or a reference are passed over, so `pred` can read the reference
    // without checking.
    if (d && d->Reference && pred(*d->Reference)) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(Hud, LockedKindIsGreyAndIgnoresTaps) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const int locked = RowWhere(hud, [](const proto::TowerReference& r) { return r.main_base_level() > PlayerData::MainBaseLevel; });
  // Whether a locked kind exists depends on the tower data, so its absence skips the test instead
  // of failing it.
  if (locked < 0) GTEST_SKIP() << "every kind of a new player is open";
  TowerListItem* row = hud->towerItemList[locked];
  EXPECT_EQ(MaterialOf(row->icon), "Gray");
  ASSERT_NO_FATAL_FAILURE(TapHud("Towers/ScrollView/Viewport/Content/" + std::to_string(locked)));
  Frames(2);
  EXPECT_FALSE(row->isSelect);
  EXPECT_NE(PlayerSystem::SelectTower, row->towerData);
}

// Pins both limits around the free weight, which differ by one. With 10 free, 11 is grey, 10 is in
// colour but still refused, and 9 gives a tower to drag.
TEST_F(Hud, PlacementRefusesAKindAsHeavyAsTheFreeWeight) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(TapAndWait("EmbattleButton"));
  ASSERT_TRUE(BattleSystem::IsEmbattle);
  // An unlocked kind, so that the level lock cannot grey the row and only the weight decides.
  const int open = RowWhere(hud, [](const proto::TowerReference& r) { return r.main_base_level() <= PlayerData::MainBaseLevel; });
  ASSERT_GE(open, 0);
  TowerListItem* row = hud->towerItemList[open];
  // Kinds as heavy as the free weight and one lighter: the same row with its weight set.
  const int free = GamePanel::WeightCapacity() - GamePanel::WeightInUse();
  ASSERT_GT(free, 1);
  // Copies both the tower and its reference, because the reference is held by pointer. Setting the
  // weight on the original would also change it for whatever else uses that reference.
  auto as = [&](int w) {
    auto d = std::make_shared<TowerData>(*row->towerData);
    auto r = std::make_shared<proto::TowerReference>(*d->Reference);
    r->set_weight(w);
    d->Reference = r;
    return d;
  };
  const std::size_t towers = BattleSystem::Towers.size();
  row->SetContent(as(free));
  EXPECT_EQ(MaterialOf(row->icon), "") << "as heavy as the free weight: drawn in colour";
  row->OnClick();
  EXPECT_EQ(BattleSystem::Towers.size(), towers) << "as heavy as the free weight: refused";
  EXPECT_FALSE(row->isSelect);
  row->SetContent(as(free + 1));
  EXPECT_EQ(MaterialOf(row->icon), "Gray");
  // The accepted weight comes last, since it adds a tower and selects the row, which would spoil
  // the refusal checks.
  row->SetContent(as(free - 1));
  row->OnClick();
  EXPECT_EQ(BattleSystem::Towers.size(), towers + 1) << "lighter: a tower to drag";
  EXPECT_TRUE(row->isSelect);
}

}  // namespace
