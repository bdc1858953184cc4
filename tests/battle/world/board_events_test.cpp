// The world panel's answers to the board's changes during a battle: the road rebuilt and the
// monsters told, bomb rebuilds counted to the towers, the wait for towers that fall again, the
// ladder pieces' occupancy marks each frame, and the screen shake.
#include "world_fixture.h"

namespace {

using worldtest::WorldPanel;

class BoardEvents : public WorldPanel {
 protected:
  void SetUp() override {
    WorldPanel::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    const int one = OwnedTower(1);
    SeedLayout(account, {{one, 400, 0}, {one, 400, 40}});
    ASSERT_NO_FATAL_FAILURE(Relogin());
    PlayerData::CurrentCustom = 1;
    panel = ShowWorld();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    MonsterSystem::EventRefreshRoad.Subscribe(this, [this] { ++roads; });
    MonsterSystem::EventRefreshThroughRoad.Subscribe(this, [this](int p) { throughs.push_back(p); });
    MonsterSystem::EventRefreshBombRoad.Subscribe(this, [this] { ++bombs; });
  }
  void TearDown() override {
    MonsterSystem::EventRefreshRoad.UnsubscribeOwner(this);
    MonsterSystem::EventRefreshThroughRoad.UnsubscribeOwner(this);
    MonsterSystem::EventRefreshBombRoad.UnsubscribeOwner(this);
    WorldPanel::TearDown();
  }
  BattlePanel* panel = nullptr;
  int roads = 0, bombs = 0;
  std::vector<int> throughs;
};

TEST_F(BoardEvents, StartBuildsTheRoadOnNewGridsWithTheTowersInIt) {
  BattleSystem::OnStartGame();
  EXPECT_FALSE(panel->road.isFirstCreateRoad);
  // The two stacked towers at x 400 stand in column 12, rows 0 and 1: solid waypoints there,
  // and a ladder at the foot of the wall they make.
  auto* w = MonsterSystem::TowerRoadGridList.Get(12, 0).get();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsTower);
  EXPECT_EQ(w->Height, 0);
  auto* foot = MonsterSystem::TowerRoadGridList.Get(11, 0).get();
  ASSERT_NE(foot, nullptr);
  EXPECT_TRUE(foot->IsLadder);
  EXPECT_EQ(panel->road.ladders.size(), 1u);
}

TEST_F(BoardEvents, RebuildsTellTheMonsters) {
  BattleSystem::OnStartGame();
  BattleSystem::OnRecreateRoad();
  EXPECT_EQ(roads, 1);
  BattleSystem::OnRecreateThroughRoad(7);
  EXPECT_EQ(throughs, (std::vector<int>{7}));
  // Bomb rebuilds wait for one call per tower on the board.
  ASSERT_EQ(BattleSystem::Towers.size(), 2u);
  BattleSystem::OnRecreateBombRoad();
  EXPECT_EQ(bombs, 0);
  BattleSystem::OnRecreateBombRoad();
  EXPECT_EQ(bombs, 1);
  EXPECT_EQ(panel->moveTowerCount, 0);
  EXPECT_EQ(roads, 1);
}

TEST_F(BoardEvents, RoadWaitsForTowersFallingAgain) {
  BattleSystem::OnStartGame();
  Frames(1);
  Tower* upper = BattleSystem::Towers[1].Get();
  ASSERT_NE(upper, nullptr);
  BattleSystem::OnCheckMoveComplete();
  EXPECT_FALSE(panel->isCheckMoveComplete);
  upper->IsCanAgainMove = true;
  upper->IsMoveComplete = false;
  const int before = roads;
  Frames(1);  // the panel runs before the towers it made: it sees the fall and waits
  EXPECT_EQ(roads, before);
  EXPECT_FALSE(panel->isCheckMoveComplete);
  upper->IsMoveComplete = true;
  Frames(1);
  EXPECT_TRUE(panel->isCheckMoveComplete);
  EXPECT_EQ(roads, before + 1);
  Frames(3);
  EXPECT_EQ(roads, before + 1);  // once
}

TEST_F(BoardEvents, LadderPiecesMarkTheirWaypointEachFrame) {
  BattleSystem::OnStartGame();
  panel->waveReference = GlobalConfig::GetWaveReference(1, 1);
  panel->CreatePVEMonster();
  ASSERT_EQ(MonsterSystem::Monsters.size(), 1u);
  Monster* m = MonsterSystem::Monsters[0].Get();
  ASSERT_NE(m, nullptr);
  auto* foot = MonsterSystem::TowerRoadGridList.Get(11, 0).get();
  ASSERT_NE(foot, nullptr);
  m->IsLadder = true;
  m->GetNode()->SetLocalPosition({foot->Position.x + 20, foot->Position.y - 20, 0});
  Frames(1);
  EXPECT_TRUE(foot->IsMonster);
  Block* ladder = BattleSystem::TowerGridList.Get(11, 0).Get();
  ASSERT_NE(ladder, nullptr);
  EXPECT_TRUE(ladder->IsMonster);
  // Gone from the board: the mark goes the next frame.
  MonsterSystem::Monsters.clear();
  Frames(1);
  EXPECT_FALSE(foot->IsMonster);
  EXPECT_FALSE(ladder->IsMonster);
}

TEST_F(BoardEvents, ShakeTiltsThePanelAndLeavesItStraight) {
  engine::Node* n = panel->GetNode();
  std::vector<float> tilts;
  PlayerSystem::OnShakeScreen();
  PlayerSystem::OnShakeScreen();  // two landings: both shakes run
  for (int i = 0; i < 30; ++i) {
    tilts.push_back(n->LocalRotation());
    Frames(1);
  }
  for (float a : tilts) {
    EXPECT_GE(a, -Define::ShakeDelta);
    EXPECT_LE(a, Define::ShakeLevel - Define::ShakeDelta);
  }
  EXPECT_NE(tilts.front(), 0.0f);
  EXPECT_EQ(n->LocalRotation(), 0.0f);
  // A reset in the middle does not stop it; it still ends straight.
  PlayerSystem::OnShakeScreen();
  BattleSystem::OnResetGame();
  Frames(30);
  EXPECT_EQ(n->LocalRotation(), 0.0f);
}

}  // namespace
