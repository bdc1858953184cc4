// Monsters and moving towers: the surface a monster walks on, riding a falling tower down and
// back, rising out of a tower that landed on it.
#include <gtest/gtest.h>

#include "support/monster_fixture.h"

namespace {

using support::MonsterBoard;
using MT = proto::MonsterType;
using TT = proto::TowerReference::TowerType;

engine::Vec3 At(const Monster* m) { return m->GetNode()->LocalPosition(); }

TEST_F(MonsterBoard, WalkerOnATowerNamesItAsItsSurfaceAndRidesItsFall) {
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow), 10, 0);
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  // On top of the tower: waypoint [10, 1].
  FramesUntil([&] { return CellOf(m) == Board::Cell{10, 1} && m->direction == Define::Direction::Right; }, 400);
  ASSERT_EQ(CellOf(m), (Board::Cell{10, 1}));
  Frames(1);
  EXPECT_EQ(m->latelyTower.Get(), tw);
  const engine::Vec3 p = At(m);
  MonsterSystem::OnMonsterStartFalling(tw);
  EXPECT_TRUE(m->isMonsterFalling);
  EXPECT_EQ(At(m), (p + engine::Vec3{0, -40, 0}));
  Frames(10);
  EXPECT_EQ(At(m), (p + engine::Vec3{0, -40, 0}));  // held while the tower falls
  MonsterSystem::OnMonsterStopFalling(tw);
  EXPECT_FALSE(m->isMonsterFalling);
  EXPECT_EQ(At(m), p);
  // Another tower's fall does not move it.
  Tower* other = PlaceTower(support::TowerRow(TT::Arrow), 20, 0);
  MonsterSystem::OnMonsterStartFalling(other);
  EXPECT_FALSE(m->isMonsterFalling);
}

TEST_F(MonsterBoard, MonsterInsideALandedTowerRisesToTheFirstFreeCellUpAndLeft) {
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  FramesUntil([&] { return CellOf(m) == Board::Cell{10, 0}; }, 400);
  Frames(2);
  // A tower two cells high lands on it: the road is rebuilt, then the monsters rise.
  Solid(10, 0);
  Solid(10, 1);
  BattleSystem::OnRecreateRoad();
  MonsterSystem::OnMonsterRising();
  EXPECT_TRUE(m->isMonsterRising);
  // Three rows (0, 1 and the exit 2) at 0.1 s a row, to one cell left of the exit.
  const int frames = FramesUntil([&] { return !m->isMonsterRising; }, 40);
  EXPECT_NEAR(frames, 11, 1);
  EXPECT_EQ(At(m), (engine::Vec3{280, 80, 0}));
  // It goes on from there, over the tower, to the base.
  FramesUntil([&] { return !OnBoard(m); }, 1500);
  EXPECT_EQ(baseDamage, 7);
}

TEST_F(MonsterBoard, MonsterWithNowhereToStepOutToIsNotHeldForGood) {
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  Frames(1);
  ASSERT_EQ(CellOf(m).column, 0);
  Solid(0, 0);  // a block in the entry column: the exit has no cell to its left
  BattleSystem::OnRecreateRoad();
  MonsterSystem::OnMonsterRising();
  EXPECT_FALSE(m->isMonsterRising);
  const engine::Vec3 p = At(m);
  Frames(20);
  EXPECT_NE(At(m), p);  // still walking
}

// A tower taken from under a walker (devoured, blown up) leaves it in the air beside the new
// road: it heads for the road's nearest waypoint and walks on, instead of standing there for
// good and keeping the battle from ever ending.
TEST_F(MonsterBoard, WalkerLeftInTheAirByAVanishedTowerGetsBackOnTheRoad) {
  Solid(10, 0);
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  FramesUntil([&] { return CellOf(m) == Board::Cell{10, 1} && m->direction == Define::Direction::Right; }, 400);
  ASSERT_EQ(CellOf(m), (Board::Cell{10, 1}));
  Frames(3);  // between two waypoints on top of the tower
  ASSERT_GT(At(m).y, 20.0f);
  BattleSystem::TowerGridList.Set(10, 0, nullptr);
  BattleSystem::OnRecreateRoad();
  EXPECT_TRUE(m->isCanFindPath);
  EXPECT_GE(m->pathIndex, 1) << "stranded off the new road";
  FramesUntil([&] { return !OnBoard(m); }, 2000);
  EXPECT_FALSE(OnBoard(m));
  EXPECT_EQ(baseDamage, 7);
}

TEST_F(MonsterBoard, FrozenNeedleAttackNamesTheTowerForMonstersOnTheBoard) {
  Build();
  Monster* a = Spawn(support::PveRow(MT::Normal));
  Monster* b = Spawn(support::PveRow(MT::Normal));
  Tower* tw = PlaceTower(support::TowerRow(TT::FrozenNeedle), 20, 10);
  BattleSystem::OnFrozenNeedleAttack(tw);
  EXPECT_EQ(a->tower.Get(), tw);
  EXPECT_EQ(b->tower.Get(), tw);
}

}  // namespace
