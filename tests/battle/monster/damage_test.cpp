// Damage through the engine's physics (bullets on layer 9, blades on layer 10, first contact
// only), resistances, the status effects and their timing, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/monster_fixture.h"

namespace {

using support::MonsterBoard;
using MT = proto::MonsterType;
using TT = proto::TowerReference::TowerType;
using D = Define::Direction;

// Weapons reach a monster in two ways here. Bullets and blades are nodes placed on or near it and
// act in the physics step, so a test must run a frame before reading the result; traps, springs
// and crushers are raised through MonsterSystem, and their hold or damage can be read as soon as
// the call returns, apart from movement. Time is counted in frames, 32 to the second, and the
// monsters start with 100 hp, so a remaining hp is also a percentage.
class Damage : public MonsterBoard {
 protected:
  void SetUp() override {
    MonsterBoard::SetUp();
    Build();
  }
  // A monster standing at the entry (kind None stops at its first waypoint).
  Monster* Standing(GlobalConfig::Ref<proto::PVEMonsterReference> row = nullptr) {
    // Without a row the monster gets the plain None row. Tests that need a resistance pass their
    // own copy from Row.
    Monster* m = Spawn(row ? row : support::PveRow(MT::None));
    Frames(20);  // at waypoint [1, 0]
    return m;
  }
  // Returns a copy, so a test can change fields without altering the row that PveRow hands out.
  static std::shared_ptr<proto::PVEMonsterReference> Row(MT kind = MT::None) {
    return std::make_shared<proto::PVEMonsterReference>(*support::PveRow(kind));
  }
  engine::Vec3 At(const Monster* m) const { return m->GetNode()->LocalPosition(); }
};

struct BulletCase {
  const char* name;
  int towerType;
  // Goes into the tower row. It makes the difference for the drop rock, which is used up at 0 and
  // flies on at 1.
  int bulletThrough;
  int hpLost;
  // Expected isRestore after the contact; false means the bullet stays in flight and can hit again
  // later.
  bool usedUp;
  bool slowed;
  bool frozen;
  bool poisoned;
};

class BulletKinds : public Damage, public ::testing::WithParamInterface<BulletCase> {};

TEST_P(BulletKinds, FirstContactActsByTheBulletsKind) {
  const BulletCase& bc = GetParam();
  Monster* m = Standing();
  auto row = support::TowerRow(bc.towerType, 1, 10);
  row->set_bullet_through(bc.bulletThrough);
  // Every kind gets the same slowdown and freeze values, so a flag that stays false is down to the
  // bullet's kind and not to a missing time in its row.
  row->set_slowdown_permill(500);
  row->set_slowdown_time(1000);
  row->set_frozen_time(1000);
  Tower* tw = PlaceTower(row, 20, 10);
  // Created right on the monster, so the very next physics step reports the first contact.
  Bullet* b = MakeBullet(tw, At(m));
  Frames(1);
  EXPECT_EQ(m->currentHp, 100 - bc.hpLost);
  EXPECT_EQ(b->isRestore, bc.usedUp);
  EXPECT_EQ(m->isSlowdown, bc.slowed);
  EXPECT_EQ(m->isFrozenNeedleFrozen, bc.frozen);
  EXPECT_EQ(m->isPoisoning, bc.poisoned);
  EXPECT_FLOAT_EQ(m->hpBar->Value(), (100 - bc.hpLost) / 100.0f);
  // The flash follows lost hp, not contact: a poison bullet touches and poisons but shows no
  // flash.
  EXPECT_EQ(m->hit->ActiveSelf(), bc.hpLost > 0);
  // Staying in touch does nothing more: only the first contact counts.
  Frames(3);
  EXPECT_EQ(m->currentHp, 100 - bc.hpLost);
  // The hit flash is over within a quarter second.
  Frames(5);
  // Nine frames have passed since the contact frame began, 1 + 3 + 5, just over the eight that
  // make a quarter of a second.
  EXPECT_FALSE(m->hit->ActiveSelf());
}

// Damage, being used up and slowing are separate outcomes. Prickles, needles and the piercing drop
// rock hurt and slow but fly on, the frozen needle also freezes, and poison takes no hp on
// contact. Guillotine and treasure bullets do nothing at all; the guillotine's damage comes from
// its blade, covered by the Blades table.
INSTANTIATE_TEST_SUITE_P(
    Table, BulletKinds,
    ::testing::Values(BulletCase{"Arrow", TT::Arrow, 0, 10, true, true, false, false},
                      BulletCase{"Missile", TT::Missile, 0, 10, true, true, false, false},
                      BulletCase{"Bshooter", TT::Bshooter, 0, 10, true, true, false, false},
                      BulletCase{"BubbleGun", TT::BubbleGun, 0, 10, true, true, false, false},
                      BulletCase{"Prickle", TT::Prickle, 0, 10, false, true, false, false},
                      BulletCase{"Needle", TT::Needle, 0, 10, false, true, false, false},
                      BulletCase{"DropRock", TT::DropRock, 0, 10, true, true, false, false},
                      BulletCase{"PiercingDropRock", TT::DropRock, 1, 10, false, true, false, false},
                      BulletCase{"FrozenNeedle", TT::FrozenNeedle, 0, 10, false, true, true, false},
                      BulletCase{"Poison", TT::Poison, 0, 0, false, false, false, true},
                      BulletCase{"Guillotine", TT::Guillotine, 0, 0, false, false, false, false},
                      BulletCase{"Treasure", TT::Treasure, 0, 0, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, ContactCountsAgainAfterTheBulletLeftAndCameBack) {
  Monster* m = Standing();
  // A prickle is not used up by its first hit, so the same bullet can strike twice; an arrow would
  // be finished after one.
  Tower* tw = PlaceTower(support::TowerRow(TT::Prickle, 1, 10), 20, 10);
  Bullet* b = MakeBullet(tw, At(m));
  Frames(2);
  EXPECT_EQ(m->currentHp, 90);
  b->GetNode()->SetLocalPosition(At(m) + engine::Vec3{0, 200, 0});
  // The contact has to end in a physics step of its own. Moving the bullet away and back without a
  // frame in between would leave it touching as before, and the second hit would not count.
  Frames(2);
  b->GetNode()->SetLocalPosition(At(m));
  Frames(2);
  EXPECT_EQ(m->currentHp, 80);
}

// Both monsters stand on the same waypoint, so the two contacts arrive in one step. Being used up
// by the first does not cancel the second: each monster drops from 100 to 90.
TEST_F(Damage, NonPiercingBulletTouchingTwoMonstersInOneStepHurtsBoth) {
  Monster* a = Standing();
  Monster* b = Standing();
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow, 1, 10), 20, 10);
  Bullet* bullet = MakeBullet(tw, At(a));
  Frames(1);
  EXPECT_EQ(a->currentHp, 90);
  EXPECT_EQ(b->currentHp, 90);
  EXPECT_TRUE(bullet->isRestore);
}

TEST_F(Damage, StaticHurtReplacesTheTowersAttackForEveryWeapon) {
  auto row = Row();
  // With 5 here against an attack of 30, each weapon takes 5: the arrow leaves 95, the trap 90 and
  // the first poison tick 85.
  row->set_static_hurt(5);
  Monster* m = Standing(row);
  Tower* arrow = PlaceTower(support::TowerRow(TT::Arrow, 1, 30), 20, 10);
  MakeBullet(arrow, At(m));
  Frames(1);
  EXPECT_EQ(m->currentHp, 95);
  Tower* trap = PlaceTower(support::TowerRow(TT::Trap, 1, 30), 21, 10);
  MonsterSystem::OnTrapAttacked(trap, m);
  EXPECT_EQ(m->currentHp, 90);
  Tower* poison = PlaceTower(support::TowerRow(TT::Poison, 1, 30), 22, 10);
  MakeBullet(poison, At(m));
  Frames(1);
  // On contact poison only stores its damage per tick, so the replacement must already be in
  // poisonAtk; hp changes at the next tick.
  EXPECT_EQ(m->poisonAtk, 5);
  Frames(64);  // 2 s of poison
  EXPECT_EQ(m->currentHp, 85);
}

TEST_F(Damage, HeadOnBulletsAreResistedButNotThoseFromBehind) {
  auto row = Row(MT::Normal);
  row->set_anti_front(1);
  row->set_spd(0);  // stands facing right
  Monster* m = Spawn(GlobalConfig::Ref<proto::PVEMonsterReference>(row));
  Frames(1);
  // The whole case rests on the facing. Head-on means that the bullet flies against the monster's
  // direction, so for a monster facing right only a bullet flying left is resisted.
  ASSERT_EQ(m->direction, D::Right);
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow, 1, 10), 20, 10);
  // From its right, flying left: head-on. Resisted, and the arrow is used up.
  Bullet* front = MakeBullet(tw, At(m) + engine::Vec3{8, 0, 0}, D::Left);
  Frames(1);
  EXPECT_EQ(m->currentHp, 100);
  EXPECT_TRUE(m->isShield);
  // Resisting spares the monster but not the bullet, which is spent as if it had hit.
  EXPECT_TRUE(front->isRestore);
  EXPECT_FALSE(m->isSlowdown);
  // From behind, flying right: a hit.
  Bullet* back = MakeBullet(tw, At(m) + engine::Vec3{-8, 0, 0}, D::Right);
  Frames(1);
  EXPECT_EQ(m->currentHp, 90);
  EXPECT_TRUE(back->isRestore);
}

TEST_F(Damage, ShieldFlashFadesInTwentySixFrames) {
  auto row = Row();
  row->set_anti_trap(1);
  Monster* m = Standing(row);
  Tower* trap = PlaceTower(support::TowerRow(TT::Trap, 1, 30), 21, 10);
  MonsterSystem::OnTrapAttacked(trap, m);
  EXPECT_TRUE(m->isShield);
  Frames(25);
  EXPECT_TRUE(m->isShield);
  EXPECT_TRUE(m->shield->GetNode()->ActiveSelf());
  Frames(1);
  // The flag falls on frame 26, while the shield node is hidden one frame later, on frame 27. Code
  // that needs the exact end should read the flag.
  EXPECT_FALSE(m->isShield);
  Frames(1);
  EXPECT_FALSE(m->shield->GetNode()->ActiveSelf());
}

TEST_F(Damage, PoisonTicksEveryTwoSecondsUntilDeath) {
  Monster* m = Standing();
  Tower* tw = PlaceTower(support::TowerRow(TT::Poison, 1, 30), 20, 10);
  Bullet* b = MakeBullet(tw, At(m));
  Frames(1);
  EXPECT_TRUE(m->isPoisoning);
  EXPECT_FALSE(b->isRestore);  // it passes on through
  EXPECT_EQ(m->currentHp, 100);
  EXPECT_TRUE(m->poison->ActiveSelf());
  Frames(62);  // 1.9375 s
  EXPECT_EQ(m->currentHp, 100);
  // Brings the count since the contact frame to 64 frames, two full seconds, so exactly one tick
  // of 30 has landed.
  Frames(2);
  EXPECT_EQ(m->currentHp, 70);
  // Three more ticks: 70 to 40, to 10, then to zero or below. Death also ends the poisoning, so no
  // tick follows on a dead monster.
  Frames(64 * 3);
  EXPECT_LE(m->currentHp, 0);
  EXPECT_TRUE(m->isPlayDead);
  EXPECT_FALSE(m->isPoisoning);
}

// Resistance is decided on contact: the poison never starts, and the shield flash is the only
// trace.
TEST_F(Damage, PoisonResistantMonsterFlashesAndStaysWell) {
  auto row = Row();
  row->set_anti_poison(1);
  Monster* m = Standing(row);
  MakeBullet(PlaceTower(support::TowerRow(TT::Poison, 1, 30), 20, 10), At(m));
  Frames(1);
  EXPECT_FALSE(m->isPoisoning);
  EXPECT_TRUE(m->isShield);
}

// Holds: (what holds, tower's frozen_time) -> held for that long, then moving again.
struct HoldCase {
  const char* name;
  int towerType;
  // Written to the tower row as frozen_time, in milliseconds.
  int frozenMs;
};
class Holds : public Damage, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Holds, HoldLastsTheTowersFrozenTime) {
  const HoldCase& hc = GetParam();
  // A walking monster is needed, since one that stands anyway would pass the held position check
  // without being frozen.
  Monster* m = Spawn(support::PveRow(MT::Normal));
  Frames(2);
  auto row = support::TowerRow(hc.towerType, 1, 1);
  row->set_frozen_time(hc.frozenMs);
  Tower* tw = PlaceTower(row, 20, 10);
  if (hc.towerType == TT::Trap) {
    MonsterSystem::OnTrapAttacked(tw, m);
    EXPECT_TRUE(m->isTrapFrozen);
  } else {
    // The event names the tower before the bullet arrives, and the monster takes its freezing time
    // from that tower. The trap needs no such step because its call names both tower and monster.
    BattleSystem::OnFrozenNeedleAttack(tw);
    MakeBullet(tw, At(m));
  }
  Frames(1);
  const engine::Vec3 held = At(m);
  // 1000 ms gives 32 frames, 1500 ms gives 48 and 2500 ms gives 80.
  const int frames = hc.frozenMs * 32 / 1000;
  // With the frame already run this ends one short of the release: for 32 frames, 1 + 30 = 31. The
  // three frames further down reach 34, past the end, so the hold is pinned from both sides with a
  // little room for rounding.
  Frames(frames - 2);
  EXPECT_EQ(At(m), held);
  if (hc.towerType == TT::FrozenNeedle) {
    EXPECT_TRUE(m->ice->ActiveSelf());
  }
  Frames(3);
  EXPECT_FALSE(m->isTrapFrozen);
  EXPECT_FALSE(m->isFrozenNeedleFrozen);
  Frames(2);
  EXPECT_GT(At(m).x, held.x);
  EXPECT_FALSE(m->ice->ActiveSelf());
}

// Two traps with different times show that the hold follows the tower row and is not a fixed
// length.
INSTANTIATE_TEST_SUITE_P(Table, Holds,
                         ::testing::Values(HoldCase{"Trap", TT::Trap, 1000}, HoldCase{"LongTrap", TT::Trap, 2500},
                                           HoldCase{"FrozenNeedle", TT::FrozenNeedle, 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, FrozenNeedleFreezeFallsBackToTheBulletsTower) {
  Monster* m = Spawn(support::PveRow(MT::Normal));
  Frames(2);
  auto row = support::TowerRow(TT::FrozenNeedle, 1, 1);
  row->set_frozen_time(500);
  Tower* tw = PlaceTower(row, 20, 10);
  // Makes sure that no earlier event named a tower; otherwise the fallback to the bullet's own
  // tower would not be what is tested.
  ASSERT_FALSE(m->tower);
  MakeBullet(tw, At(m));  // no frozen-needle event named the tower
  Frames(1);
  EXPECT_TRUE(m->isFrozenNeedleFrozen);
  EXPECT_EQ(m->tower.Get(), tw);
  // 500 ms is 16 frames, which with the contact frame makes 17.
  Frames(16);
  EXPECT_FALSE(m->isFrozenNeedleFrozen);
}

// Trap resistance: anti_trap 0 held and hurt; 1 flashes and walks on; 2 held unhurt.
struct TrapCase {
  int antiTrap;
  // Expected isTrapFrozen. Being held and being hurt are independent: at anti_trap 2 the monster
  // is caught but keeps its 100 hp, and no shield shows.
  bool held;
  int hp;
  bool flash;
};
class TrapResist : public Damage, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(TrapResist, ByAntiTrap) {
  const TrapCase& tc = GetParam();
  auto row = Row();
  row->set_anti_trap(tc.antiTrap);
  Monster* m = Standing(row);
  // The trap attacks with 30, so an unprotected monster is left with 70. No frame is run, as hold,
  // damage and hp bar are all settled within the call.
  MonsterSystem::OnTrapAttacked(PlaceTower(support::TowerRow(TT::Trap, 1, 30), 20, 10), m);
  EXPECT_EQ(m->isTrapFrozen, tc.held);
  EXPECT_EQ(m->currentHp, tc.hp);
  EXPECT_EQ(m->isShield, tc.flash);
  EXPECT_FLOAT_EQ(m->hpBar->Value(), tc.hp / 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, TrapResist,
                         ::testing::Values(TrapCase{0, true, 70, false}, TrapCase{1, false, 100, true},
                                           TrapCase{2, true, 100, false}));

// Both monsters stand on the same spot, so only the monster named in the call, and not its place,
// can tell them apart.
TEST_F(Damage, TrapNamesOneMonsterOnly) {
  Monster* a = Standing();
  Monster* b = Standing();
  MonsterSystem::OnTrapAttacked(PlaceTower(support::TowerRow(TT::Trap, 1, 30), 20, 10), a);
  EXPECT_TRUE(a->isTrapFrozen);
  EXPECT_FALSE(b->isTrapFrozen);
  EXPECT_EQ(b->currentHp, 100);
}

TEST_F(Damage, SlowedMonsterMovesAtTheReducedSpeedForTheSlowdownTime) {
  Monster* m = Spawn(support::PveRow(MT::Normal));  // 2.5 a frame
  Frames(1);
  auto row = support::TowerRow(TT::Arrow, 1, 1);
  // The permill is the share taken away: 600 leaves 40 % of 2.5, which is 1.0 a frame or 4 over
  // four frames.
  row->set_slowdown_permill(600);
  row->set_slowdown_time(500);
  MakeBullet(PlaceTower(row, 20, 10), At(m));
  Frames(1);  // the hit lands in the physics step, before the move
  ASSERT_TRUE(m->isSlowdown);
  const float x0 = At(m).x;
  Frames(4);
  EXPECT_NEAR(At(m).x - x0, 4 * 1.0f, 1e-3);  // 40 %
  // Together with the four frames above this makes 16, the whole 500 ms, after which two frames
  // cover 2 * 2.5 = 5 again.
  Frames(12);  // 0.5 s after the hit
  EXPECT_FALSE(m->isSlowdown);
  const float x1 = At(m).x;
  Frames(2);
  EXPECT_NEAR(At(m).x - x1, 5.0f, 1e-3);
}

TEST_F(Damage, SpringThrowsHurtsAndBringsBack) {
  Monster* m = Standing();
  const float y0 = At(m).y;
  MonsterSystem::OnSpringAttacked(PlaceTower(support::TowerRow(TT::Spring, 1, 25), 20, 10), m);
  EXPECT_TRUE(m->isSpringFrozen);
  // Up 240 in 0.1 s, hurt at the top, down again in 0.1 s: about seven frames in all.
  float top = y0;
  int hpAtTop = 0, frames = 0;
  // The frame limit ends the loop if the monster is never released, so a stuck spring fails the
  // checks below instead of hanging the run.
  while (m->isSpringFrozen && frames < 20) {
    Frames(1);
    ++frames;
    if (At(m).y > top) {
      top = At(m).y;
      // Noted only when a new height is reached, so it holds the hp of the frame that arrived at
      // the top. Damage dealt on the way down would leave 100 here instead of 75.
      hpAtTop = m->currentHp;
    }
  }
  EXPECT_FLOAT_EQ(top, y0 + 240);
  EXPECT_EQ(hpAtTop, 75);
  // Each 0.1 s leg is 3.2 frames and may need a fourth to finish, hence about 8 for both with one
  // frame of tolerance.
  EXPECT_NEAR(frames, 8, 1);
  EXPECT_FLOAT_EQ(At(m).y, y0);
  EXPECT_EQ(m->currentHp, 75);
}

TEST_F(Damage, SpringResistantMonsterStays) {
  auto row = Row();
  row->set_anti_spring(1);
  Monster* m = Standing(row);
  MonsterSystem::OnSpringAttacked(PlaceTower(support::TowerRow(TT::Spring, 1, 25), 20, 10), m);
  EXPECT_FALSE(m->isSpringFrozen);
  EXPECT_TRUE(m->isShield);
}

TEST_F(Damage, CrusherHoldsHurtsAndReleases) {
  Monster* m = Standing();
  const engine::Vec3 p = At(m);
  // A crusher facing down, 40 above the monster, its area over it.
  auto row = support::TowerRow(TT::Musher, 1, 20);
  Tower* tw = PlaceTower(row, 20, 10, D::Down);
  tw->GetNode()->SetLocalPosition(p + engine::Vec3{0, 40, 0});
  // The area's centre is relative to the tower: 40 above the monster and 40 back down puts it
  // exactly on the monster.
  tw->Center = {0, -40, 0};
  // The order is Up, Attack, Down: Up catches and moves the monster, Attack takes the hp at once,
  // and Down brings it back and lets it go. Each move lasts 0.05 s, 1.6 frames, so three frames
  // finish it.
  MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Up);
  EXPECT_TRUE(m->isMusherFrozen);
  Frames(3);
  EXPECT_FLOAT_EQ(At(m).y, p.y - 80);  // pressed down a step in 0.05 s
  MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Attack);
  EXPECT_EQ(m->currentHp, 80);
  MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Down);
  Frames(3);
  EXPECT_FLOAT_EQ(At(m).y, p.y);
  EXPECT_FALSE(m->isMusherFrozen);
}

// The crusher's call names no monster, so hits are decided by place. At 400 to the side neither
// the hold nor the damage of 20 applies, though both calls are made.
TEST_F(Damage, CrusherMissesAMonsterOutsideItsArea) {
  Monster* m = Standing();
  Tower* tw = PlaceTower(support::TowerRow(TT::Musher, 1, 20), 20, 10, D::Down);
  tw->GetNode()->SetLocalPosition(At(m) + engine::Vec3{400, 40, 0});
  MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Up);
  MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Attack);
  EXPECT_FALSE(m->isMusherFrozen);
  EXPECT_EQ(m->currentHp, 100);
}

// Blade: hurts only while dropping, and only monsters at or below its tower.
struct BladeCase {
  const char* name;
  // The two flags together give the blade's state: open alone is dropping, both set is returning,
  // neither is resting. Only dropping hurts.
  bool open, close;
  float towerDy;  // tower y minus monster y
  // Becomes the tower's IsThrough; such a tower's blade does no harm even while dropping over the
  // monster.
  bool through;
  int hp;
};
class Blades : public Damage, public ::testing::WithParamInterface<BladeCase> {};

TEST_P(Blades, ByTheBladesState) {
  const BladeCase& bc = GetParam();
  Monster* m = Standing();
  Tower* tw = PlaceTower(support::TowerRow(TT::Guillotine, 1, 35), 20, 10);
  tw->GetNode()->SetLocalPosition(At(m) + engine::Vec3{0, bc.towerDy, 0});
  tw->IsThrough = bc.through;
  Guillotine* g = MakeBlade(tw, At(m) + engine::Vec3{0, 200, 0});
  g->IsOpenGuillotine = bc.open;
  g->IsCloseGuillotine = bc.close;
  // One frame with the blade 200 above, out of touch, so that the first contact happens when it is
  // moved down with its flags already set.
  Frames(1);
  g->GetNode()->SetLocalPosition(At(m));  // it comes down on the monster
  Frames(1);
  EXPECT_EQ(m->currentHp, bc.hp);
  EXPECT_FALSE(m->isSlowdown);
}

// The first two rows meet every condition and lose 35 hp, the second at the limit where tower and
// monster are level. Each of the others breaks a single condition and leaves the full 100.
INSTANTIATE_TEST_SUITE_P(Table, Blades,
                         ::testing::Values(BladeCase{"Dropping", true, false, 40, false, 65},
                                           BladeCase{"LevelWithTheTower", true, false, 0, false, 65},
                                           BladeCase{"Returning", true, true, 40, false, 100},
                                           BladeCase{"Resting", false, false, 40, false, 100},
                                           BladeCase{"MonsterAboveTheTower", true, false, -10, false, 100},
                                           BladeCase{"PassableTower", true, false, 40, true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handler beside a monster that counts every contact its node gets.
class ContactCounter : public engine::Component, public engine::physics::ContactHandler {
 public:
  int enters = 0, stays = 0;
  void OnContactEnter(const engine::physics::Contact2D&) override { ++enters; }
  void OnContactStay(const engine::physics::Contact2D&) override { ++stays; }
};

TEST_F(Damage, MonstersStandingTogetherMakeNoContacts) {
  Monster* a = Standing();
  Monster* b = Standing();
  // They overlap completely, so the absence of contacts cannot be put down to distance.
  ASSERT_EQ(At(a), At(b));
  auto* counter = a->GetNode()->AddComponent<ContactCounter>();
  Frames(10);
  EXPECT_EQ(counter->enters + counter->stays, 0);
  EXPECT_EQ(a->GetNode()->Layer(), Define::Layer::Monster);
  // A bullet still touches them.
  MakeBullet(PlaceTower(support::TowerRow(TT::Arrow, 1, 10), 20, 10), At(a));
  Frames(1);
  // Also proves that the counter works, so the zero above was not a handler that hears nothing.
  EXPECT_EQ(counter->enters, 1);
  EXPECT_EQ(b->currentHp, 90);
}

TEST_F(Damage, NothingHappensOnceTheBattleIsSettled) {
  Monster* m = Standing();
  // Set after the monster has reached its waypoint and before the bullet exists. The arrow then
  // touches it just as in the other tests, but the hit that would leave 90 is ignored.
  BattleSystem::IsSettlement = true;
  MakeBullet(PlaceTower(support::TowerRow(TT::Arrow, 1, 10), 20, 10), At(m));
  Frames(1);
  EXPECT_EQ(m->currentHp, 100);
}

}  // namespace
