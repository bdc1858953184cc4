// Targeting: the monster in the attack area farthest from its centre, never one at the exact
// centre, the first in the list on a tie; the timer that keeps running until a monster comes.
#include <gtest/gtest.h>

#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;

// Checks how a tower picks a monster and when its attack timer restarts, on a board whose battle
// sends no waves. The tests build a tower first, then start the battle and stand motionless
// monsters at chosen points. One parameterised test calls the attack directly to check the pick;
// the others step frames and watch live bullets, strike events and the timer.
class Targeting : public WeaponBoard {
 protected:
  void SetUp() override {
    WeaponBoard::SetUp();
    // A fatal assertion returns only from the function it is in, so a failed base setup has to be
    // checked for here.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenBoard());
  }
};

struct Pick {
  const char* name;
  std::vector<engine::Vec2> monsters;  // from the attack area's centre, in list order
  int chosen;                          // index, or -1 for none
};

class ArrowPicks : public Targeting, public ::testing::WithParamInterface<Pick> {};

TEST_P(ArrowPicks, TheFarthestInTheAreaFirstInListOnATie) {
  const Pick& p = GetParam();
  Tower* t = Build(1, 400);  // Arrow: centre (0, 20), area 480 x 160
  ASSERT_NE(t, nullptr);
  StartBattle();
  const engine::Vec3 c = t->Position() + t->Center;
  ASSERT_EQ(t->Center.y, 20);
  std::vector<Monster*> ms;
  // Stand appends to the global monster list, so ms keeps the same order and `chosen` indexes
  // both.
  for (auto d : p.monsters) ms.push_back(Stand(c.x + d.x, c.y + d.y));
  int fired = 0;
  BattleSystem::EventRestoreBullet.Subscribe(this, [](auto, auto) {});
  // A non-zero marker: 0 afterwards means an attack reset the timer, 0.5 means it was left alone.
  // No frame runs in between, so exact comparison holds.
  t->time = 0.5f;
  t->AttackMonster();
  fired = static_cast<int>(BulletsOf(t).size());
  if (p.chosen < 0) {
    EXPECT_EQ(t->target.Get(), nullptr) << p.name;
    EXPECT_EQ(fired, 0) << p.name;
    EXPECT_EQ(t->time, 0.5f) << p.name << ": no attack, the timer runs on";
  } else {
    EXPECT_EQ(t->target.Get(), ms[static_cast<std::size_t>(p.chosen)]) << p.name;
    EXPECT_EQ(fired, t->Row()->bullet_count()) << p.name;
    EXPECT_EQ(t->time, 0) << p.name;
  }
  BattleSystem::EventRestoreBullet.UnsubscribeOwner(this);
}

// The half extents are 240 and 80, so (240, 80) is still inside while (241, 0) and (0, 81) are
// not. In the first case the distances are 40, 200 and about 117, so index 1 wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowPicks,
    ::testing::Values(Pick{"Farthest", {{40, 0}, {-200, 0}, {100, 60}}, 1},
                      Pick{"TieGoesToTheFirst", {{-120, 0}, {120, 0}}, 0},
                      Pick{"ExactCentreNever", {{0, 0}}, -1},
                      Pick{"CentreAndOne", {{0, 0}, {10, 0}}, 1},
                      Pick{"BoundsIncluded", {{240, 80}, {10, 0}}, 0},
                      Pick{"OutsideIgnored", {{241, 0}, {0, 81}}, -1},
                      Pick{"NoMonster", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Targeting, AnEmptyAreaKeepsTheTimerAndAMonsterComingInIsShotAtOnce) {
  Tower* t = Build(1, 400);
  ASSERT_NE(t, nullptr);
  StartBattle();
  Frames(static_cast<int>(3 / worldtest::kStep));  // 3 s with nothing around: interval 1 s
  EXPECT_GE(t->time, 2.9f);
  EXPECT_TRUE(BulletsOf(t).empty());
  Stand(t->Position().x - 100, 0);
  Frames(1);
  EXPECT_EQ(BulletsOf(t).size(), 1u);
  EXPECT_LT(t->time, 0.1f);
}

TEST_F(Targeting, APrickleStrikesWhileAnyMonsterIsOnTheBoard) {
  Tower* t = Build(2, 400);
  ASSERT_NE(t, nullptr);
  StartBattle();
  int strikes = 0;
  // The handler holds a reference to a local, so it must be unsubscribed before the test ends.
  BattleSystem::EventPrickleAttack.Subscribe(this, [&](Tower* tw) { strikes += tw == t; });
  Frames(static_cast<int>(2 / worldtest::kStep));
  EXPECT_EQ(strikes, 0) << "no monster, no strike";
  Stand(-80, 0);  // far outside its area
  Frames(1);
  EXPECT_EQ(strikes, 1);
  // The cast drops a part frame, so one more is added to get past the interval; the total stays
  // well short of a second interval.
  Frames(static_cast<int>(0.8 / worldtest::kStep) + 1);  // interval 800 ms
  EXPECT_EQ(strikes, 2);
  BattleSystem::EventPrickleAttack.UnsubscribeOwner(this);
}

TEST_F(Targeting, PassiveKindsNeverAttackNorResetTheirTimer) {
  Tower* t = Build(12, 400);  // Treasure
  ASSERT_NE(t, nullptr);
  StartBattle();
  // A monster this near rules out an empty board as the reason for no attack.
  Stand(t->Position().x + 10, 20);
  int events = 0;
  auto count = [&](Tower*) { ++events; };
  BattleSystem::EventPrickleAttack.Subscribe(this, count);
  BattleSystem::EventNeedleAttack.Subscribe(this, count);
  Frames(static_cast<int>(2 / worldtest::kStep));
  EXPECT_GE(t->time, 1.9f);
  EXPECT_EQ(events, 0);
  BattleSystem::EventPrickleAttack.UnsubscribeOwner(this);
  BattleSystem::EventNeedleAttack.UnsubscribeOwner(this);
}

TEST_F(Targeting, AStationaryBulletStaysAtTheStartAndProjectilesGoBack) {
  Tower* prickle = Build(2, 400);
  Tower* arrow = Build(1, 800);
  ASSERT_TRUE(prickle && arrow);
  ASSERT_EQ(BulletsOf(prickle).size(), 1u);
  StartBattle();
  EXPECT_EQ(BulletsOf(prickle).size(), 1u) << "the placed tower's stationary bullet stays at battle start";
  Stand(580, 0);
  // Stops at the first frame with a projectile, so it is counted while still in flight.
  for (int i = 0; i < 80 && BulletsOf(arrow).empty(); ++i) Frames(1);
  ASSERT_EQ(BulletsOf(arrow).size(), 1u);
  BattleSystem::OnResetGame();
  EXPECT_TRUE(BulletsOf(arrow).empty()) << "a reset returns the flying projectiles";
  EXPECT_EQ(BulletsOf(prickle).size(), 1u);
}

}  // namespace
