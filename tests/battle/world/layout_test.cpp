// The world panel's boards: the saved layout built when it shows, entries checked one by one
// with the tower list and the saved list kept parallel, a new tower only in embattle mode or a
// battle, and the tower list's changes.
#include "world_fixture.h"

namespace {

using worldtest::WorldPanel;

class WorldLayout : public WorldPanel {
 protected:
  // A fresh account whose saved layout is `layout`, logged in again so the records hold it.
  void LoginWithLayout(const std::vector<Saved>& layout) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    SeedLayout(account, layout);
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), layout.size());
  }
};

TEST_F(WorldLayout, ShowBuildsTheSavedLayoutInPlace) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const int one = OwnedTower(1);
  ASSERT_NE(one, 0) << "a fresh account owns a one-cell tower";
  SeedLayout(account, {{one, 0, 0}, {one, 40, 0}, {one, 40, 40}});
  ASSERT_NO_FATAL_FAILURE(Relogin());

  BattlePanel* panel = ShowWorld();
  ASSERT_NE(panel, nullptr);
  Frames(1);
  ASSERT_EQ(LiveTowers(), 3);
  EXPECT_EQ(BattleSystem::TowerCount, 3);
  for (int i = 0; i < 3; ++i) {
    Tower* t = BattleSystem::Towers[i].Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TowerIndex, i);
    EXPECT_EQ(t->GetNode()->Parent(), panel->towersChild);
    const auto& saved = PlayerSystem::EmbattleTowerDatas[i];
    EXPECT_EQ(t->GetNode()->LocalPosition().x, saved->PositionX);
    EXPECT_EQ(t->GetNode()->LocalPosition().y, saved->PositionY);
  }
  // The main base starts whole.
  EXPECT_EQ(PlayerData::MainBaseHp, BattlePanel::MainBaseFullHp(PlayerData::MainBaseLevel));
  EXPECT_GT(PlayerData::MainBaseHp, 0);
  EXPECT_FLOAT_EQ(panel->HpBarValue(), 1.0f);
}

TEST_F(WorldLayout, BadEntriesAreSkippedAndTheListsStayParallel) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const int one = OwnedTower(1);
  ASSERT_NE(one, 0);
  // Second entry: a tower kind nobody owns; third: the first one's cell again; fourth: off the
  // board; fifth: good.
  SeedLayout(account, {{one, 0, 0}, {999, 80, 0}, {one, 0, 0}, {one, 40 * 40, 0}, {one, 120, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 5u);

  ASSERT_NE(ShowWorld(), nullptr);
  Frames(1);
  ASSERT_EQ(LiveTowers(), 2);
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  EXPECT_EQ(BattleSystem::TowerCount, 2);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[1]->PositionX, 120);
  // Placement numbers follow the positions in the list.
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[1]->TowerIndex, 1);
  EXPECT_EQ(BattleSystem::Towers[1].Get()->TowerIndex, 1);
  EXPECT_TRUE(LogHas("overlaps an earlier tower"));
  EXPECT_TRUE(LogHas("reaches outside the grid"));
  EXPECT_TRUE(LogHas("without a tower record"));
}

TEST_F(WorldLayout, DestroyRemovesTheSameEntryFromBothListsAndIgnoresBadNumbers) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 0, 0}, {one, 40, 0}, {one, 80, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NE(ShowWorld(), nullptr);
  Frames(1);
  ASSERT_EQ(BattleSystem::Towers.size(), 3u);
  Tower* last = BattleSystem::Towers[2].Get();
  auto lastSaved = PlayerSystem::EmbattleTowerDatas[2];

  int refreshed = 0;
  PlayerSystem::EventRefreshTowerItem.Subscribe(this, [&refreshed] { ++refreshed; });
  for (int bad : {-1, 3, 50}) BattleSystem::OnDestroyTower(bad);
  EXPECT_EQ(BattleSystem::Towers.size(), 3u);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 3u);
  EXPECT_EQ(refreshed, 0);

  BattleSystem::OnDestroyTower(1);
  ASSERT_EQ(BattleSystem::Towers.size(), 2u);
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  EXPECT_EQ(BattleSystem::Towers[1].Get(), last);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[1], lastSaved);
  EXPECT_EQ(refreshed, 1);

  BattleSystem::OnResetTower();
  EXPECT_TRUE(BattleSystem::Towers.empty());
  EXPECT_EQ(refreshed, 2);
  // A destroy on an empty list changes nothing.
  BattleSystem::OnDestroyTower(0);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  EXPECT_EQ(refreshed, 2);
  PlayerSystem::EventRefreshTowerItem.UnsubscribeOwner(this);
}

TEST_F(WorldLayout, NewTowerOnlyInEmbattleModeOrABattleAndClampedToTheBoard) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NE(ShowWorld(), nullptr);
  Frames(1);
  ASSERT_TRUE(BattleSystem::Towers.empty());
  std::shared_ptr<TowerData> kind;
  for (const auto& t : PlayerSystem::TowerDatas)
    if (t && t->Reference && t->Reference->box_type() == 3) kind = t;
  if (!kind) kind = PlayerSystem::TowerDatas.front();
  ASSERT_TRUE(kind && kind->Reference);

  BattleSystem::OnRefreshTower(kind);  // at the home base: nothing
  EXPECT_TRUE(BattleSystem::Towers.empty());

  BattleSystem::OnEmbattle(true);
  BattleSystem::RoundedX = -5;
  BattleSystem::OnRefreshTower(kind);
  ASSERT_EQ(BattleSystem::Towers.size(), 1u);
  Tower* t = BattleSystem::Towers[0].Get();
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->TowerData, kind);  // a copy
  EXPECT_EQ(t->TowerData->TowerId, kind->TowerId);
  EXPECT_EQ(t->TowerIndex, -1);
  const int box = kind->Reference->box_type();
  EXPECT_EQ(BattleSystem::RoundedX, box == 3 ? 1 : 0);
  EXPECT_EQ(t->GetNode()->LocalPosition().x, 40.0f * BattleSystem::RoundedX);
  EXPECT_EQ(t->GetNode()->LocalPosition().y, box == 6 ? 680 : (box == 4 || box == 5) ? 720 : 760);
  BattleSystem::OnEmbattle(false);
}

}  // namespace
