// The stationary and tower-bound weapons: the blade's cycle, the crusher let go mid-strike, the
// trap's turned collider, the spring's rebound, and every weapon back with its tower.
#include <gtest/gtest.h>

#include "engine/physics/box_collider2d.h"
#include "engine/ui/rect_transform.h"
#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;
using D = Define::Direction;

// Places towers through the drag, then raises the attack, bombing and reset events itself where a
// test needs exact timing, steps a few frames and reads the weapon's flags and position. The
// fixture opens the board before each test and leaves StartBattle to the test, since towers have
// to be built first. Weapons are found through their back reference to the tower, and one marked
// isRestore counts as already gone.
class Strikes : public WeaponBoard {
 protected:
  void SetUp() override {
    WeaponBoard::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenBoard());
    // The main base's level limits the total tower weight, so it is raised before the first Build.
    PlayerData::MainBaseLevel = 5;
  }
  template <class W>
  static W* WeaponOf(const Tower* t) {
    // A pooled tower object can still carry a weapon from an earlier use, so both the owner and
    // isRestore are checked. Null means no live weapon.
    for (W* w : t->GetNode()->GetComponentsInChildren<W>())
      if (w->Tower.Get() == t && !w->isRestore) return w;
    return nullptr;
  }
};

TEST_F(Strikes, ASecondBladeAttackDuringTheDropDoesNotRestartIt) {
  Tower* t = Build(7, 400);
  ASSERT_NE(t, nullptr);
  Guillotine* g = WeaponOf<Guillotine>(t);
  ASSERT_NE(g, nullptr);
  StartBattle();
  const float rest = g->bullet->LocalPosition().y;
  BattleSystem::OnGuillotineAttack(t);
  // Far enough to be moving but short of the bottom: at about 1/64 s a frame, 4 frames at 400 a
  // second cover some 25 of the 80.
  Frames(4);
  const float midway = g->bullet->LocalPosition().y;
  EXPECT_LT(midway, rest);
  BattleSystem::OnGuillotineAttack(t);
  EXPECT_TRUE(g->IsOpenGuillotine);
  Frames(1);
  EXPECT_LT(g->bullet->LocalPosition().y, midway) << "still dropping, not back at the top";
  // Drops 80 at 400 a second, returns at 300 a second: idle again after about half a second.
  Frames(static_cast<int>(0.5 / worldtest::kStep));
  // The drop takes 80 / 400 = 0.2 s and the return 80 / 300 = 0.27 s, so 0.47 s in all fits in the
  // wait. Both phase flags must be down.
  EXPECT_FALSE(g->IsOpenGuillotine || g->IsCloseGuillotine) << g->IsOpenGuillotine << g->IsCloseGuillotine << " y " << g->bullet->LocalPosition().y << " rest " << rest;
  EXPECT_NEAR(g->bullet->LocalPosition().y, rest, 0.5);
}

TEST_F(Strikes, ACrusherTakenBackMidStrikeLetsItsMonstersGo) {
  Tower* t = Build(9, 400);  // Musher, facing Up
  ASSERT_NE(t, nullptr);
  // Held by a Ref, not a raw pointer, because the crusher may be destroyed with its tower before
  // it is checked again.
  engine::Ref<Musher> crusher(WeaponOf<Musher>(t));
  ASSERT_TRUE(crusher);
  StartBattle();
  Monster* m = Stand(450, 40);
  BattleSystem::OnMusherAttack(t);
  // No frame has run yet, so the hold is set by the attack event itself.
  EXPECT_TRUE(m->isMusherFrozen);
  Frames(4);  // up, and holding
  // The tower is bombed while its crusher holds the monster.
  BattleSystem::OnTowerBombAttacked(t);
  Frames(2);
  EXPECT_TRUE(!crusher || crusher->isRestore) << "the crusher goes back with its tower";
  Frames(10);
  EXPECT_FALSE(m->isMusherFrozen) << "held for ever by a crusher that is gone";
}

TEST_F(Strikes, ATrapFacingLeftTurnsItsColliderAndSlidesLeft) {
  Tower* t = Build(10, 400, D::Left);
  ASSERT_NE(t, nullptr);
  auto bullets = BulletsOf(t);
  // The trap's one bullet exists before the battle, so its turned collider can be checked before
  // it attacks.
  ASSERT_EQ(bullets.size(), 1u);
  Bullet* b = bullets[0];
  const engine::Vec2 size = b->boxCollider->Size();
  EXPECT_EQ(size.x, b->colliderSize.y);
  EXPECT_EQ(size.y, b->colliderSize.x);
  EXPECT_EQ(b->iconRectTransform->LocalRotation(), 90);
  StartBattle();
  Monster* m = Stand(t->Position().x - 50, 10);
  // Taken before the attack, because both the slide out and the return are measured from it.
  const float x0 = b->GetNode()->LocalPosition().x;
  BattleSystem::OnTrapAttack(t, m);
  Frames(3);
  EXPECT_LT(b->GetNode()->LocalPosition().x, x0 - 20);
  Frames(8);
  EXPECT_TRUE(m->isTrapFrozen) << "the trap tells the monster once it is out";
  EXPECT_NEAR(b->GetNode()->LocalPosition().x, x0, 0.5) << "and slides back";
}

TEST_F(Strikes, TheSpringReboundsItsIcon) {
  Tower* t = Build(11, 400);
  ASSERT_NE(t, nullptr);
  StartBattle();
  Monster* m = Stand(410, 40);
  auto* rt = engine::ui::RectTransform::Of(t->iconRectTransform);
  ASSERT_NE(rt, nullptr);
  const float y0 = t->iconRectTransform->LocalPosition().y;
  BattleSystem::OnSpringAttack(t, m);
  // The stretch and the hop are brief, so their peaks are gathered frame by frame. The starting
  // values are low enough for the first sample to replace them.
  float tallest = 0, highest = -1e9f;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    tallest = std::max(tallest, rt->SizeDelta().y);
    highest = std::max(highest, t->iconRectTransform->LocalPosition().y);
  }
  EXPECT_GT(tallest, 60);
  EXPECT_GT(highest, y0 + 10);
  EXPECT_NEAR(rt->SizeDelta().y, 40, 0.5);
  EXPECT_NEAR(t->iconRectTransform->LocalPosition().y, y0, 0.5);
  // The flag is read only once, after the ten frames, so lost health is accepted as proof too.
  EXPECT_TRUE(m->isSpringFrozen || m->currentHp < 1000) << "the monster is thrown";
}

TEST_F(Strikes, EveryWeaponGoesBackWithItsTower) {
  Tower* prickle = Build(2, 200);
  Tower* blade = Build(7, 400);
  Tower* crusher = Build(9, 640);
  ASSERT_TRUE(prickle && blade && crusher);
  // These three checks show that each tower had a live weapon, so a count of zero after the reset
  // means something.
  ASSERT_EQ(BulletsOf(prickle).size(), 1u);
  ASSERT_NE(WeaponOf<Guillotine>(blade), nullptr);
  ASSERT_NE(WeaponOf<Musher>(crusher), nullptr);
  BattleSystem::OnResetTower();
  PlayerSystem::SendKeepEmbattle(true);
  // Right after the reset, before the towers' components go at the frame's end.
  auto mine = [&](const Tower* w) { return w == prickle || w == blade || w == crusher; };
  int live = 0;
  // Searches from the layers rather than from the towers, so a weapon parented outside its tower
  // is counted too.
  for (engine::Node* layer : {panel->towersChild, panel->foreBulletsChild, panel->backBulletsChild}) {
    for (Bullet* b : layer->GetComponentsInChildren<Bullet>()) live += mine(b->Tower.Get()) && !b->isRestore;
    for (Guillotine* g : layer->GetComponentsInChildren<Guillotine>()) live += mine(g->Tower.Get()) && !g->isRestore;
    for (Musher* m : layer->GetComponentsInChildren<Musher>()) live += mine(m->Tower.Get()) && !m->isRestore;
  }
  EXPECT_EQ(live, 0);
}

}  // namespace

namespace {

TEST_F(Strikes, ABattleStartTakesBackTheHangingTowersBladeAndKeepsThePlacedOnes) {
  Tower* placed = Build(7, 400);
  ASSERT_NE(placed, nullptr);
  // Once a tower is dropped, the next one of its kind hangs ready at the end of the list, with a
  // blade of its own.
  Tower* hanging = BattleSystem::Towers.back().Get();
  ASSERT_TRUE(hanging && hanging->IsBeingPlaced());
  Guillotine* hangingBlade = WeaponOf<Guillotine>(hanging);
  ASSERT_NE(hangingBlade, nullptr);
  StartBattle();
  EXPECT_TRUE(hangingBlade->isRestore) << "left behind on the pooled tower";
  // WeaponOf skips restored weapons, so a non-null result means the placed tower's blade is still
  // in use.
  EXPECT_NE(WeaponOf<Guillotine>(placed), nullptr);
}

}  // namespace
