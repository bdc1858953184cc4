// Targeting and attacks: the farthest monster from the attack area's centre, the attack event
// or the volley of each kind, and the spring's rebound.
#include <cmath>

#include "battle/factory/weapon_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/tween/node_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "proto/messages.h"

namespace {

using R = proto::TowerReference;

// The spring icon's rebound: its height grows from the rest height to twice that and back.
constexpr float kSpringRestHeight = 40;
// Together with the rest height this makes the rebound 40 to 80 and back, each half taking 0.05 s,
// so 0.1 s in total.
constexpr float kSpringStretchHeight = 80;
constexpr float kSpringWidth = 80;
// Half of the 40 units the height gains, so an icon pivoted at its middle keeps its lower edge in
// place while it stretches.
constexpr float kSpringLift = 20;
constexpr float kSpringHalfTime = 0.05f;

}  // namespace

// Halving is done on integers: a width of 75 reaches 37 units to each side, not 37.5.
// AttackMonster repeats this test in `inArea`, so a change to the bounds belongs in both places.
bool Tower::InAttackArea(engine::Vec3 monster) const {
  const R* row = Row();
  if (!row) return false;
  const engine::Vec3 c = Position() + Center;
  const int hw = row->atk_range_width() / 2;
  const int hh = row->atk_range_height() / 2;
  const float dx = c.x - monster.x;
  const float dy = c.y - monster.y;
  return dx >= static_cast<float>(-hw) && dx <= static_cast<float>(hw) && dy >= static_cast<float>(-hh) &&
         dy <= static_cast<float>(hh);
}

// Scans the monsters once, then sends at most one kind of attack. The timer goes back to zero only
// when an attack goes out; with no monster in reach it stays past the interval, so the scan runs
// again next frame and the first monster to enter is attacked without another wait.
void Tower::AttackMonster() {
  target = nullptr;
  isGuillotineAttack = isMusherAttack = false;
  float best = 0;
  const int kind = TowerType();
  const R* row = Row();
  const engine::Vec3 centre = Position() + Center;
  // The area's half sizes in whole units (an odd size loses its half unit).
  const float hw = row ? static_cast<float>(row->atk_range_width() / 2) : -1.0f;
  // Without a row both halves are -1, and no offset can be at least 1 and at most -1, so `inArea`
  // refuses every position.
  const float hh = row ? static_cast<float>(row->atk_range_height() / 2) : -1.0f;
  auto inArea = [&](engine::Vec3 mp) {
    const float dx = centre.x - mp.x, dy = centre.y - mp.y;
    return dx >= -hw && dx <= hw && dy >= -hh && dy <= hh;
  };
  for (const auto& ref : MonsterSystem::Monsters) {
    Monster* m = ref.Get();
    if (!m || !m->GetNode()) continue;
    const engine::Vec3 mp = m->GetNode()->LocalPosition();
    // A Prickle skips the area test: one live monster anywhere on the board sets it off.
    if (kind == R::Prickle) {
      isPrickleAttack = true;
      continue;
    }
    if (!inArea(mp)) continue;
    const float d = std::hypot(mp.x - centre.x, mp.y - centre.y) / static_cast<float>(Define::PerGridWidth);
    // Shooting kinds record a target, striking kinds raise a flag because their event carries no
    // monster, and Trap and Spring do both. With monsters at 2, 3.5 and 3 cells, the second
    // replaces the first and the third is passed over; on a tie the earlier one stays.
    switch (kind) {
      case R::Prickle:
        isPrickleAttack = true;
        break;
      case R::Arrow:
      case R::DropRock:
      case R::Poison:
      case R::Missile:
      case R::Bshooter:
      case R::BubbleGun:
        if (d > best) {
          target = m;
          best = d;
        }
        break;
      case R::Needle:
      case R::Guillotine:
      case R::Musher:
      case R::FrozenNeedle:
        if (d > best) {
          (kind == R::Needle ? isNeedleAttack
           : kind == R::Guillotine ? isGuillotineAttack
           : kind == R::Musher     ? isMusherAttack
                                   : isFrozenNeedleAttack) = true;
          best = d;
        }
        break;
      case R::Trap:
      case R::Spring:
        if (d > best) {
          target = m;
          (kind == R::Trap ? isTrapAttack : isSpringAttack) = true;
          best = d;
        }
        break;
      default:
        break;
    }
  }
  if (isPrickleAttack) {
    time = 0;
    isPrickleAttack = false;
    BattleSystem::OnPrickleAttack(this);
  } else if (isNeedleAttack) {
    time = 0;
    isNeedleAttack = false;
    BattleSystem::OnNeedleAttack(this);
  } else if (isFrozenNeedleAttack) {
    time = 0;
    isFrozenNeedleAttack = false;
    BattleSystem::OnFrozenNeedleAttack(this);
  } else if (isGuillotineAttack) {
    time = 0;
    isGuillotineAttack = false;
    BattleSystem::OnGuillotineAttack(this);
  } else if (isMusherAttack) {
    time = 0;
    isMusherAttack = false;
    BattleSystem::OnMusherAttack(this);
  } else if (isTrapAttack) {
    time = 0;
    isTrapAttack = false;
    BattleSystem::OnTrapAttack(this, target.Get());
  } else {
    // Spring is not a link of the chain above because it may go on to the volley below. A Trap
    // also has a target, but its branch ends before that volley.
    if (isSpringAttack) {
      time = 0;
      isSpringAttack = false;
      BattleSystem::OnSpringAttack(this, target.Get());
    }
    // The spring's attack may have ended this tower (a monster it threw took the board down).
    if (!left_ && target) {
      time = 0;
      CreateBullet();
    }
  }
}

// Makes `bullet_count` bullets in the layer behind or in front of the towers. A row with neither
// bullet type makes none. The loop index is handed on because a Bshooter bullet derives its
// sideways push from it.
void Tower::CreateBullet() {
  const R* row = Row();
  if (!row) return;
  engine::Node* parent = row->bullet_type() == R::Back   ? backBulletsChild
                         : row->bullet_type() == R::Fore ? foreBulletsChild
                                                         : nullptr;
  if (!parent) return;
  auto* f = BulletFactory::Live("projectile");
  if (!f) return;
  for (int i = 0; i < row->bullet_count(); ++i) f->CreateBullet(i, TowerData, target.Get(), this, iconRectTransform, parent);
}

void Tower::BattleSystem_EventSpringAttack(Tower* tower, Monster* monster) {
  if (tower != this) return;
  engine::Node* iconNode = iconRectTransform;
  const float y0 = iconNode ? iconNode->LocalPosition().y : 0;
  // The icon's height is read before this call and `left_` after it, since handling the thrown
  // monster can take the tower off the board; the rebound must not start then.
  MonsterSystem::OnSpringAttacked(this, monster);
  if (!iconNode || left_) return;
  auto* rt = engine::ui::RectTransform::Of(iconNode);
  auto setHeight = [rt](float v) {
    if (rt) rt->SetSizeDelta({kSpringWidth, v});
  };
  // Value tweens keyed to the icon, so that killing the icon's tweens stops them too.
  float stretch = kSpringRestHeight;
  engine::tween::To([stretch]() mutable { return stretch; }, setHeight, kSpringStretchHeight, kSpringHalfTime)
      .SetTarget(iconNode);
  engine::tween::DOLocalMoveY(iconNode, y0 + kSpringLift, kSpringHalfTime)
      .OnComplete([iconNode, y0, setHeight] {
        float back = kSpringStretchHeight;
        engine::tween::To([back]() mutable { return back; }, setHeight, kSpringRestHeight, kSpringHalfTime)
            .SetTarget(iconNode);
        // Returns to the stored `y0` rather than moving down by the lift, so the icon ends exactly
        // where it began.
        engine::tween::DOLocalMoveY(iconNode, y0, kSpringHalfTime);
      });
}
