// Death: its one-second sequence, the PVE drop request one second after it, the PVP kill tally
// kept sorted; and pooled monsters: a new life starts clean after every kind of end, and an
// idle monster is never touched by the board's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/monster_fixture.h"

namespace {

using support::MonsterBoard;
using MT = proto::MonsterType;
using TT = proto::TowerReference::TowerType;

// Kills or otherwise ends monsters on a small board, then checks what stays behind: network
// requests, the PVP tally and the state of the pooled object. Tests spawn a monster, hit it by a
// bullet or a direct event call, and step frames of 1/32 s, since hits, tweens and the return to
// the pool need frames to take effect. Restore() tells when the pool may take an object back. The
// parameterized suite gives one monster a first life, ends it in a chosen way, and requires the
// next spawn to be that same object, clean.
class Death : public MonsterBoard {
 protected:
  void SetUp() override {
    MonsterBoard::SetUp();
    // Queued() counts are checked as exact totals, so requests left from an earlier test must go
    // first.
    HttpGameNetwork::ResetForTests();
    Build();
    // Its 10 damage kills the 10 hit point monsters of these tests with one bullet.
    arrow = PlaceTower(support::TowerRow(TT::Arrow, 1, 10), 20, 10);
  }
  engine::Vec3 At(const Monster* m) const { return m->GetNode()->LocalPosition(); }
  // A template because PVE and PVP rows are different types. Pass a row of kind None: it stops at
  // its first waypoint, 16 frames away at speed 80, so after 20 frames it stands still.
  template <class Row>
  Monster* Standing(const Row& row) {
    Monster* m = Spawn(row);
    Frames(20);
    return m;
  }
  // The bullet starts on the monster itself, but the hit lands only when a frame runs, so step one
  // before checking.
  void Shoot(Monster* m) { MakeBullet(arrow, At(m)); }
  Tower* arrow = nullptr;
};

TEST_F(Death, PveDeathPlaysOneSecondThenAsksForTheDropOnce) {
  Monster* m = Standing(support::PveRow(MT::None, 80, 10, 7, 1234));
  const float y0 = At(m).y;
  Shoot(m);
  Frames(1);
  ASSERT_TRUE(m->isPlayDead);
  // Death takes the monster off the board list and disables its collider at once, while Restore()
  // stays false so that the pool cannot reuse it in mid-sequence.
  EXPECT_FALSE(OnBoard(m));
  EXPECT_FALSE(m->boxCollider->IsEnabled());
  EXPECT_FALSE(m->Restore());
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 0);
  // A second bullet finds no collider: no second death.
  Shoot(m);
  Frames(1);
  EXPECT_EQ(m->currentHp, 0);
  float top = y0;
  // The leading 1 counts the frame already stepped after the second bullet.
  int frames = 1 + FramesUntil(
                       [&] {
                         // Sampled at each check, because the body rises 240 and then drops to y
                         // -200; the end position alone would not show the rise.
                         top = std::max(top, At(m).y);
                         return m->Restore();
                       },
                       100);
  EXPECT_NEAR(frames, 33, 1);  // 1 s at 1/32 s a frame, the tween starting a frame late
  EXPECT_FLOAT_EQ(top, y0 + 240);
  EXPECT_FLOAT_EQ(At(m).y, -200);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 1);
  Frames(40);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 1);
}

TEST_F(Death, PvpDeathCountsOnceInTheSortedTallyAndAsksForNothing) {
  BattleSystem::Battle = Define::Battle::PVP;
  Monster* a = Standing(support::PvpRow(MT::None, 80, 10, 7, 30));
  Monster* b = Standing(support::PvpRow(MT::None, 80, 10, 7, 10));
  Monster* c = Standing(support::PvpRow(MT::None, 80, 10, 7, 30));
  Monster* d = Standing(support::PvpRow(MT::None, 80, 10, 7, 20));
  // Killed in the id order 30, 10, 30, 20, so the sorted tally needs an insert before, a merge and
  // an insert between.
  for (Monster* m : {a, b, c, d}) Shoot(m);
  Frames(1);
  // A death already under way is not counted again.
  a->PlayDeadAnimator();
  Frames(40);
  ASSERT_EQ(MonsterSystem::DeadMonsterDatas.size(), 3u);
  std::vector<std::pair<int, int>> tally;
  for (const auto& e : MonsterSystem::DeadMonsterDatas) tally.push_back({e->MonsterId, e->MonsterCount});
  EXPECT_EQ(tally, (std::vector<std::pair<int, int>>{{10, 1}, {20, 1}, {30, 2}}));
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 0);
  for (Monster* m : {a, b, c, d}) EXPECT_TRUE(m->Restore());
}

TEST_F(Death, PveMonstersKilledByEveryWeaponAskForTheirDrop) {
  Monster* shot = Standing(support::PveRow(MT::None, 80, 10, 7, 1));
  Monster* trapped = Standing(support::PveRow(MT::None, 80, 10, 7, 2));
  Monster* sprung = Standing(support::PveRow(MT::None, 80, 10, 7, 3));
  Shoot(shot);
  // Trap and spring events are raised directly, so neither monster has to walk onto the tower; 30
  // damage exceeds their 10 hit points.
  MonsterSystem::OnTrapAttacked(PlaceTower(support::TowerRow(TT::Trap, 1, 30), 21, 10), trapped);
  MonsterSystem::OnSpringAttacked(PlaceTower(support::TowerRow(TT::Spring, 1, 30), 22, 10), sprung);
  Frames(50);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 3);
}

// How a life ends before the object is taken again.
enum class End { Killed, KilledThenReset, ReachedBase, ClearedWhileHeld, ResetWhilePoisoned, Devoured, ResetGame };
struct EndCase {
  const char* name;
  End end;
  // Counted over both lives, so a late request from the first life also fails the case.
  int drops;  // drop requests in all
};

class Reuse : public Death, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Reuse, TakenAgainAMonsterStartsClean) {
  const EndCase& ec = GetParam();
  auto slow = support::TowerRow(TT::Arrow, 1, 1);
  // Half speed, for a time long enough to outlast the first life: only a reset of the object can
  // clear it. The hit costs 1 of the 10 hit points, so one arrow bullet still kills.
  slow->set_slowdown_permill(500);
  slow->set_slowdown_time(60000);
  Tower* slowTower = PlaceTower(slow, 21, 10);
  auto rowKind = ec.end == End::Devoured ? MT::Devour : MT::Normal;
  Monster* m = Spawn(support::PveRow(rowKind, 400, 10));
  Frames(2);
  // Marks of the life: slowed, facing up, a tower named.
  MakeBullet(slowTower, At(m));
  Frames(1);
  ASSERT_TRUE(m->isSlowdown);
  // Set by hand, because a new life must face Right and a monster on this flat road already does,
  // which would hide a missing reset.
  m->direction = Define::Direction::Up;
  switch (ec.end) {
    case End::Killed:
      Shoot(m);
      Frames(1);
      Frames(40);
      break;
    case End::KilledThenReset:
      Shoot(m);
      Frames(10);
      // Ten frames into the sequence of about 33, so the drop request is still pending. The 40
      // frames after it run past the moment it would have been sent.
      BattleSystem::OnResetGame();
      Frames(40);
      break;
    case End::ReachedBase:
      FramesUntil([&] { return !OnBoard(m); }, 2000);
      Frames(1);
      break;
    case End::ClearedWhileHeld:
      // Zero damage: the trap holds the monster without killing it.
      MonsterSystem::OnTrapAttacked(PlaceTower(support::TowerRow(TT::Trap, 1, 0), 22, 10), m);
      ASSERT_TRUE(m->isTrapFrozen);
      MonsterSystem::OnClearMonsters();
      MonsterSystem::Monsters.clear();
      Frames(1);
      break;
    case End::ResetWhilePoisoned:
      MakeBullet(PlaceTower(support::TowerRow(TT::Poison, 1, 1), 22, 10), At(m));
      Frames(1);
      ASSERT_TRUE(m->isPoisoning);
      BattleSystem::OnResetGame();
      MonsterSystem::Monsters.clear();
      Frames(1);
      break;
    case End::Devoured: {
      PlaceTower(support::TowerRow(TT::Arrow, 5, 1), 10, 0);  // two by two: goes back 0.3 s later
      Build();
      // The monster was spawned before this tower, so the road is rebuilt and refreshed under it.
      MonsterSystem::OnRefreshRoad();
      FramesUntil([&] { return !OnBoard(m); }, 2000);
      ASSERT_TRUE(m->isDevourTower);
      Frames(1);
      // Comes one frame after the monster leaves, inside the tower's 0.3 s delay; the next 20
      // frames (0.625 s) run past it.
      BattleSystem::OnResetGame();
      Frames(20);
      break;
    }
    case End::ResetGame:
      BattleSystem::OnResetGame();
      MonsterSystem::Monsters.clear();
      Frames(1);
      break;
  }
  ASSERT_FALSE(m->GetNode()->ActiveSelf()) << "back in the pool";
  // The weapons of the first life would otherwise still be there to hit the second.
  RemoveWeapons();
  Frames(1);
  // Speed and hit points differ from the first life's 400 and 10, so stale values show.
  Monster* again = Spawn(support::PveRow(MT::Normal, 80, 50));
  // Without this the checks below could pass on a fresh object and prove nothing.
  ASSERT_EQ(again, m) << "the pool hands out the same object";
  EXPECT_EQ(m->currentHp, 50);
  EXPECT_FALSE(m->isPlayDead);
  EXPECT_FALSE(m->isSlowdown);
  EXPECT_FALSE(m->isPoisoning);
  EXPECT_FALSE(m->isTrapFrozen);
  EXPECT_FALSE(m->isDevourTower);
  EXPECT_FALSE(m->tower);
  EXPECT_FALSE(m->latelyTower);
  EXPECT_EQ(m->direction, Define::Direction::Right);
  EXPECT_TRUE(m->boxCollider->IsEnabled());
  EXPECT_FALSE(m->Restore());
  EXPECT_EQ(At(m), (engine::Vec3{-80, 0, 0}));
  EXPECT_FLOAT_EQ(m->hpBar->Value(), 1.0f);
  // It walks at its own speed, and nothing of the old life catches up with it.
  Frames(16);
  // 80 a second for 16/32 s is 40 units, from -80 to -40. A leftover half-speed slowdown would
  // give -60.
  EXPECT_NEAR(At(m).x, -40, 0.01);
  Frames(48);
  EXPECT_NEAR(At(m).x, 80, 0.01);
  EXPECT_FALSE(m->Restore());
  EXPECT_EQ(m->currentHp, 50);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), ec.drops);
}

// Only Killed plays its death to the end, so it alone expects a request.
INSTANTIATE_TEST_SUITE_P(Ends, Reuse,
                         ::testing::Values(EndCase{"Killed", End::Killed, 1},
                                           EndCase{"KilledThenReset", End::KilledThenReset, 0},
                                           EndCase{"ReachedBase", End::ReachedBase, 0},
                                           EndCase{"ClearedWhileHeld", End::ClearedWhileHeld, 0},
                                           EndCase{"ResetWhilePoisoned", End::ResetWhilePoisoned, 0},
                                           EndCase{"Devoured", End::Devoured, 0},
                                           EndCase{"ResetGame", End::ResetGame, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Death, IdleMonsterIgnoresTheBoardsEvents) {
  Monster* m = Spawn(support::PveRow(MT::Normal, 80, 50));
  Frames(2);
  BattleSystem::OnResetGame();
  MonsterSystem::Monsters.clear();
  Frames(1);
  ASSERT_FALSE(m->GetNode()->ActiveSelf());
  const engine::Vec3 p = At(m);
  // 100 damage against 50 hit points: a hit that got through would kill.
  Tower* crusher = PlaceTower(support::TowerRow(TT::Musher, 1, 100), 20, 10, Define::Direction::Down);
  crusher->GetNode()->SetLocalPosition(p + engine::Vec3{0, 40, 0});
  MonsterSystem::OnMusherAttacked(crusher, Define::MusherAttackState::Up);
  MonsterSystem::OnMusherAttacked(crusher, Define::MusherAttackState::Attack);
  MonsterSystem::OnTrapAttacked(PlaceTower(support::TowerRow(TT::Trap, 1, 100), 21, 10), m);
  MonsterSystem::OnSpringAttacked(PlaceTower(support::TowerRow(TT::Spring, 1, 100), 22, 10), m);
  BattleSystem::OnFrozenNeedleAttack(arrow);
  MonsterSystem::OnMonsterRising();
  // Names the arrow tower as the monster's last one, so the falling event for that tower has a
  // match to act on.
  m->latelyTower = arrow;
  MonsterSystem::OnMonsterStartFalling(arrow);
  const auto path = m->newPath;
  // Blocks a cell of the old road, so a new path search would change newPath.
  Solid(5, 0);
  BattleSystem::OnRecreateRoad();
  Frames(40);
  EXPECT_EQ(m->currentHp, 50);
  EXPECT_FALSE(m->isPlayDead);
  EXPECT_FALSE(m->isMusherFrozen);
  EXPECT_FALSE(m->isTrapFrozen);
  EXPECT_FALSE(m->isSpringFrozen);
  EXPECT_FALSE(m->isMonsterFalling);
  EXPECT_FALSE(m->isMonsterRising);
  EXPECT_FALSE(m->tower);
  EXPECT_EQ(m->newPath, path);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 0);
  EXPECT_TRUE(MonsterSystem::DeadMonsterDatas.empty());
}

TEST_F(Death, DyingMonsterNeverReachesTheBase) {
  Monster* m = Spawn(support::PveRow(MT::Normal, 80, 10));
  // Killed one step before the base.
  FramesUntil([&] { return m->pathIndex == 1; }, 2000);
  Shoot(m);
  // Longer than both the last step (16 frames) and the death sequence, so a dying monster that
  // kept walking would hit the base here.
  Frames(50);
  EXPECT_TRUE(m->isPlayDead);
  EXPECT_EQ(baseHits, 0);
  EXPECT_EQ(MonsterSystem::AttackTowerMonsterCount, 0);
  EXPECT_EQ(Queued(ProtoID::C2SGetItem), 1);
}

}  // namespace
