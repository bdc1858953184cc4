// Each attacking tower kind, placed through the drag, hitting a standing monster through the
// engine's physics or the monster events: (kind, facing, where the monster stands) -> (hit, the
// damage of each hit, the effect it leaves).
#include <gtest/gtest.h>

#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;
using D = Define::Direction;

enum class Effect { None, Slowed, Poisoned, Frozen, Trapped, Crushed, Thrown };

struct HitCase {
  const char* name;
  int towerType;
  D facing;
  float dx, dy;  // monster position from the tower's
  bool hit;
  Effect effect;
  float stackUnder = 0;  // the tower stands on a stack this high (whole cells)
};

class WeaponHits : public WeaponBoard, public ::testing::WithParamInterface<HitCase> {};

TEST_P(WeaponHits, TheKindsWeaponHitsTheMonster) {
  const HitCase& c = GetParam();
  const int filler = 112;  // Treasure: weight 1, so the stack leaves room under the main base's limit
  std::vector<Saved> stack;
  for (int i = 0; i < static_cast<int>(c.stackUnder); ++i) stack.push_back({filler, 400, 40 * i});
  if (!stack.empty()) {
    SeedLayout(account, stack);
    ASSERT_NO_FATAL_FAILURE(Relogin());
  }
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = Build(c.towerType, 400, c.facing);
  ASSERT_NE(t, nullptr) << c.name;
  ASSERT_EQ(t->Position().y, 40 * c.stackUnder) << c.name;
  const engine::Vec3 at = t->Position();
  StartBattle();
  Monster* m = Stand(at.x + c.dx, at.y + c.dy);
  ASSERT_NE(m, nullptr);
  const int atk = t->Row()->atk();
  const int hp0 = m->currentHp;
  bool slowed = false, poisoned = false, frozen = false, trapped = false, crushed = false, thrown = false;
  int firstHitFrame = -1;
  for (int f = 0; f < 4 * 64; ++f) {
    Frames(1);
    slowed |= m->isSlowdown;
    poisoned |= m->isPoisoning;
    frozen |= m->isFrozenNeedleFrozen;
    trapped |= m->isTrapFrozen;
    crushed |= m->isMusherFrozen;
    thrown |= m->isSpringFrozen;
    if (firstHitFrame < 0 && m->currentHp < hp0) firstHitFrame = f;
  }
  const int lost = hp0 - m->currentHp;
  if (!c.hit) {
    EXPECT_EQ(lost, 0) << c.name;
  } else {
    EXPECT_GT(lost, 0) << c.name << ": no hit in 4 s";
    if (c.effect != Effect::Poisoned) {
      EXPECT_EQ(lost % atk, 0) << c.name << ": each hit takes the tower's atk " << atk;
    }
  }
  switch (c.effect) {
    case Effect::Slowed: EXPECT_TRUE(slowed) << c.name; break;
    case Effect::Poisoned: EXPECT_TRUE(poisoned) << c.name; break;
    case Effect::Frozen: EXPECT_TRUE(frozen) << c.name; break;
    case Effect::Trapped: EXPECT_TRUE(trapped) << c.name; break;
    case Effect::Crushed: EXPECT_TRUE(crushed) << c.name; break;
    case Effect::Thrown: EXPECT_TRUE(thrown) << c.name; break;
    case Effect::None: break;
  }
}

// Rows of the sample tower table; the monster stands inside each kind's attack area, in the
// way of its weapon. The board's ground is y 0; a monster's box is its icon's.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WeaponHits,
    ::testing::Values(
        HitCase{"Arrow", 1, D::Up, -120, 0, true, Effect::None},
        HitCase{"ArrowFromTheRight", 1, D::Up, 120, 0, true, Effect::None},
        HitCase{"Prickle", 2, D::Up, 20, 40, true, Effect::None},
        HitCase{"DropRock", 3, D::Up, 40, -150, true, Effect::None, 4},
        HitCase{"Needle", 4, D::Up, 10, 50, true, Effect::None},
        HitCase{"Poison", 5, D::Up, 40, 30, true, Effect::Poisoned},
        HitCase{"Missile", 6, D::Up, -200, 20, true, Effect::None},
        HitCase{"Guillotine", 7, D::Up, 30, 0, true, Effect::None},
        HitCase{"Bshooter", 8, D::Up, 20, 0, true, Effect::None},
        HitCase{"MusherUp", 9, D::Up, 50, 40, true, Effect::Crushed},
        HitCase{"Trap", 10, D::Up, 10, 40, true, Effect::Trapped},
        HitCase{"Spring", 11, D::Up, 10, 40, true, Effect::Thrown},
        HitCase{"BubbleGunRight", 16, D::Right, 80, 40, true, Effect::None},
        HitCase{"FrozenNeedle", 21, D::Up, 10, 50, true, Effect::Frozen},
        HitCase{"TreasureNever", 12, D::Up, 10, 40, false, Effect::None},
        HitCase{"ArrowAtTheExactCentre", 1, D::Up, 0, 20, false, Effect::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
