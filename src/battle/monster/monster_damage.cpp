// Monster: damage from the weapons on contact and through the monster events, the status
// effects they leave, resistances, the hit-point bar and death.
#include <algorithm>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "battle/weapon/bullet.h"
#include "battle/weapon/guillotine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/services/sound_manager.h"
#include "player/player_system.h"

namespace {

using TT = proto::TowerReference::TowerType;

// Seconds of accumulated time between two poison ticks.
constexpr float kPoisonInterval = 2.0f;
// The shield flash starts at full alpha and fades by 10 a frame.
constexpr float kShieldAlpha = 255.0f;
// A spring throws the monster this high and brings it back, each way in kSpringTime.
constexpr float kSpringHeight = 240.0f;
constexpr float kSpringTime = 0.1f;
// The crusher: its steps and their times.
constexpr float kMusherStep = 80.0f;
constexpr float kMusherHalfStep = 40.0f;
constexpr float kMusherMoveTime = 0.05f;
constexpr float kMusherDelayedMoveTime = 0.025f;
// Death: up this far in the first half second, then down to the floor line.
constexpr float kDeathRise = 240.0f;
// This is a height in the parent's space, not an offset: the fall ends here wherever the monster
// died, while kDeathRise is added to its own height.
constexpr float kDeathFloorY = -200.0f;
constexpr float kDeathHalfTime = 0.5f;
// How long the hit flash shows.
constexpr float kHitFlashTime = 0.2f;

// The tables give times in whole milliseconds and the timers here count seconds, so 1500 becomes
// 1.5.
float Ms(int ms) { return static_cast<float>(ms) / 1000.0f; }

}  // namespace

// ---- Shared -------------------------------------------------------------------------------

int Monster::Damage(int towerAtk) const {
  const MonsterStats* row = Row();
  // A positive static_hurt replaces the tower's attack outright: with static_hurt 5, an attack of
  // 100 and an attack of 1 both take 5. With no row, or with static_hurt at 0, the attack passes
  // through unchanged.
  if (row && row->static_hurt > 0) return row->static_hurt;
  return towerAtk;
}

// A missing row or a table hp of 0 gives an empty bar instead of a division by zero. The clamp
// takes care of overkill: 30 of 120 shows 0.25, and -5 of 120 shows 0.
void Monster::SetHpBar() {
  if (!hpBar) return;
  const MonsterStats* row = Row();
  const float full = row && row->hp > 0 ? static_cast<float>(row->hp) : 0.0f;
  hpBar->SetValue(full > 0 ? std::clamp(static_cast<float>(currentHp) / full, 0.0f, 1.0f) : 0.0f);
}

void Monster::ShieldFlash() {
  isShield = true;
  alpha = kShieldAlpha;
}

// The hit object is a still picture: shown again for each hit, it goes after a short flash.
void Monster::PlayHitEffect() {
  if (!hit) return;
  hit->SetActive(false);
  hit->SetActive(true);
  ScheduleHideHit();
}

void Monster::ScheduleHideHit() {
  // The pending hide is dropped first, or it would cut a newer flash short: with hits at 0 s and
  // 0.15 s the picture goes at 0.35 s, not at 0.2 s.
  CancelInvoke("HideHit");
  // The callback keeps the life number it was scheduled in and does nothing once life_ has moved
  // on, so a late call can't touch the monster's next life.
  const unsigned life = life_;
  Invoke("HideHit", kHitFlashTime, [this, life] {
    if (life == life_ && hit) hit->SetActive(false);
  });
}

// Shared by the blade, crusher and trap hits. Bullets, springs and poison subtract on their own
// because they have more to do around the loss. The bar is set before the death check, so a
// killing blow also shows on it.
void Monster::Hurt(int damage, bool hitEffect) {
  if (isPlayDead) return;
  currentHp -= damage;
  SetHpBar();
  if (hitEffect) PlayHitEffect();
  if (currentHp <= 0) PlayDeadAnimator();
}

bool Monster::InsideAttackArea(const Tower& tw) const {
  const proto::TowerReference* row = tw.Row();
  if (!row) return false;
  const engine::Vec3 c = tw.Position() + tw.Center;
  const engine::Vec3 m = Position();
  // The tower gives full widths, so half lies on either side of its centre, bounds included: a
  // width of 80 reaches a monster 40 away but not one 41 away.
  const float hw = static_cast<float>(row->atk_range_width() / 2);
  const float hh = static_cast<float>(row->atk_range_height() / 2);
  const float dx = c.x - m.x;
  const float dy = c.y - m.y;
  return dx >= -hw && dx <= hw && dy >= -hh && dy <= hh;
}

// ---- Contacts -----------------------------------------------------------------------------

void Monster::OnContactEnter(const engine::physics::Contact2D& contact) {
  // The Row() test here is what lets ContactBullet read the stats without a null check of its own,
  // so it has to stay ahead of both contact handlers.
  if (BattleSystem::IsSettlement || isPlayDead || !contact.otherNode || !Row()) return;
  // B1: only a monster on the board is hurt.
  if (!IsOnBoard()) return;
  const int layer = contact.otherNode->Layer();
  if (layer == Define::Layer::Guillotine) ContactBlade(*contact.otherNode);
  else if (layer == Define::Layer::Bullet) ContactBullet(*contact.otherNode);
}

void Monster::ContactBlade(engine::Node& other) {
  const Guillotine* blade = other.GetComponent<Guillotine>();
  const Tower* tw = blade ? blade->Tower.Get() : nullptr;
  const proto::TowerReference* row = tw ? tw->Row() : nullptr;
  if (!row || tw->IsThrough || row->tower_type() != TT::Guillotine) return;
  // A monster higher than the tower's own position is not cut; equal height still counts as a hit.
  if (Position().y > tw->Position().y) return;
  if (!blade->IsOpenGuillotine || blade->IsCloseGuillotine) return;
  Hurt(Damage(row->atk()), false);
}

void Monster::ContactBullet(engine::Node& other) {
  Bullet* bullet = other.GetComponent<Bullet>();
  Tower* tw = bullet ? bullet->Tower.Get() : nullptr;
  if (!tw || tw->IsThrough) return;
  const proto::TowerReference* towerRow = tw->Row();
  const proto::TowerReference* bulletRow = bullet->Row();
  // The bullet's row decides how the contact behaves, with the tower's row standing in when there
  // is none. Damage and slow-down come from the tower's row in either case.
  if (!bulletRow) bulletRow = towerRow;
  if (!bulletRow || !towerRow) return;
  const MonsterStats* stats = Row();
  switch (bulletRow->tower_type()) {
    case TT::Prickle:
    case TT::Needle: isRestore = false; break;
    // A rock is used up by the hit only when bullet_through is 0; otherwise it keeps going and can
    // hit others.
    case TT::DropRock: isRestore = bulletRow->bullet_through() == 0; break;
    case TT::Arrow:
    case TT::Missile:
    case TT::Bshooter:
    case TT::BubbleGun: isRestore = true; break;
    case TT::FrozenNeedle:
      isRestore = false;
      isFrozenNeedleFrozen = true;
      // Another needle restarts the freeze from zero instead of adding to the time left.
      frozenNeedleFrozenTime = 0;
      // The freeze is timed by the touching bullet's tower when no frozen-needle event named one.
      if (!tower) tower = tw;
      break;
    case TT::Poison:
      // Poison leaves the switch by its own return, so it skips head-on resistance, direct damage
      // and slow-down. poisonTime is left alone: a second touch changes the strength of the next
      // tick but does not put it off.
      if (stats->anti_poison == 1) {
        ShieldFlash();
      } else {
        isPoisoning = true;
        SetHpBar();
        poisonAtk = Damage(towerRow->atk());
      }
      return;
    default: return;
  }
  // A bullet that is used up goes back; one already asked back is never kept.
  auto useUp = [&] {
    if (isRestore) bullet->isRestore = true;
  };
  // 3. Head-on resistance.
  if (stats->anti_front == 1) {
    // Head-on needs both opposite directions and a bullet that is still ahead. A monster facing
    // Right at x 100 blocks a bullet flying Left at x 130, but not one at x 90 that is already
    // behind it.
    const engine::Vec3 b = other.LocalPosition();
    const engine::Vec3 m = Position();
    const Define::Direction bd = bullet->Direction;
    bool front = false;
    switch (direction) {
      case Define::Direction::Up: front = bd == Define::Direction::Down && b.y > m.y; break;
      case Define::Direction::Down: front = bd == Define::Direction::Up && b.y < m.y; break;
      case Define::Direction::Left: front = bd == Define::Direction::Right && b.x < m.x; break;
      case Define::Direction::Right: front = bd == Define::Direction::Left && b.x > m.x; break;
      default: break;
    }
    if (front) {
      ShieldFlash();
      useUp();
      return;
    }
  }
  // 4. The hit, and the slow-down it leaves.
  currentHp -= Damage(towerRow->atk());
  SetHpBar();
  PlayHitEffect();
  // Slow-downs do not stack: the latest hit overwrites strength and length and starts the clock
  // again. A slowdown_permill of 300 is kept as 0.3.
  isSlowdown = true;
  slowdownTime = 0;
  slowdownPermill = static_cast<float>(towerRow->slowdown_permill()) / 1000.0f;
  slowdownAllTime = Ms(towerRow->slowdown_time());
  if (currentHp <= 0) PlayDeadAnimator();
  useUp();
}

// ---- Monster events -----------------------------------------------------------------------

void Monster::MonsterSystem_EventMusherAttacked(Tower* attacker, Define::MusherAttackState state) {
  // One crusher stroke arrives as three calls. Up tests the range and catches the monster, Attack
  // hurts it and Down returns it; the last two go by isMusherFrozen alone, so a monster not caught
  // on Up is left out of the stroke.
  if (!attacker || !IsOnBoard() || isPlayDead) return;
  const MonsterStats* stats = Row();
  if (!stats) return;
  // 1.
  if (stats->anti_musher == 1) {
    ShieldFlash();
    return;
  }
  // 2.
  tower = attacker;
  const proto::TowerReference* row = attacker->Row();
  switch (state) {
    case Define::MusherAttackState::Up: {
      // Kept for the rest of the stroke: the pushes are measured from this height and Down returns
      // to it.
      startPositionY = Position().y;
      const Define::Direction d = attacker->TowerData ? attacker->TowerData->Direction : Define::Direction::None;
      const char* op = nullptr;
      float step = 0, a = 0, b = 0;
      if (d == Define::Direction::Down) {
        op = "MusherMoveDown";
        step = -kMusherStep;
        // a and b are ordered so that a - b is the gap from tower to monster along the push. For
        // Down, a tower at 300 and a monster at 220 give 80; a monster on the other side gives a
        // negative gap and is not moved.
        a = attacker->Position().y;
        b = Position().y;
      } else if (d == Define::Direction::Up) {
        op = "MusherMoveUp";
        step = kMusherStep;
        a = Position().y;
        b = attacker->Position().y;
      } else {
        return;
      }
      if (!InsideAttackArea(*attacker)) return;
      isMusherFrozen = true;
      // A gap of 80 or more waits 0.025 s and then moves 40 in 0.025 s; a gap from 40 up to 80
      // moves the full 80 over 0.05 s. Both are due to end together. Below 40 the monster is held
      // but stays in place.
      if (a - b >= kMusherStep) {
        CancelInvoke(op);
        const unsigned life = life_;
        const bool up = d == Define::Direction::Up;
        Invoke(op, kMusherDelayedMoveTime, [this, life, up] {
          if (life != life_) return;
          if (up) MusherMoveUp();
          else MusherMoveDown();
        });
      } else if (a - b >= kMusherHalfStep) {
        const engine::Vec3 p = Position();
        MoveTo({p.x, startPositionY + step, p.z}, kMusherMoveTime);
      }
      break;
    }
    case Define::MusherAttackState::Attack:
      if (isMusherFrozen) Hurt(Damage(row ? row->atk() : 0), true);
      break;
    case Define::MusherAttackState::Down:
      // A dead monster is not brought back, as that move would fight the death animation. The hold
      // ends when the move is done, not when it starts.
      if (isMusherFrozen && currentHp >= 1) {
        const engine::Vec3 p = Position();
        MoveTo({p.x, startPositionY, p.z}, kMusherMoveTime, [this] { isMusherFrozen = false; });
      }
      break;
  }
}

void Monster::MusherMoveUp() {
  // The target is worked out from startPositionY, not from the present height, so it does not
  // depend on where the monster is when the delay runs out.
  const engine::Vec3 p = Position();
  MoveTo({p.x, startPositionY + kMusherHalfStep, p.z}, kMusherDelayedMoveTime);
}

void Monster::MusherMoveDown() {
  const engine::Vec3 p = Position();
  MoveTo({p.x, startPositionY - kMusherHalfStep, p.z}, kMusherDelayedMoveTime);
}

void Monster::MonsterSystem_EventTrapAttacked(Tower* attacker, Monster* target) {
  if (target != this || !attacker || !IsOnBoard() || isPlayDead) return;
  const MonsterStats* stats = Row();
  if (!stats) return;
  // anti_trap has three outcomes: 1 blocks the trap entirely, 0 means held and hurt, and another
  // value means held without damage.
  if (stats->anti_trap == 1) {
    ShieldFlash();
    return;
  }
  tower = attacker;
  isTrapFrozen = true;
  trapFrozenTime = 0;
  if (stats->anti_trap != 0) return;  // held without damage
  const proto::TowerReference* row = attacker->Row();
  Hurt(Damage(row ? row->atk() : 0), true);
}

void Monster::MonsterSystem_EventSpringAttacked(Tower* attacker, Monster* target) {
  if (target != this || !attacker || !IsOnBoard() || isPlayDead) return;
  const MonsterStats* stats = Row();
  if (!stats) return;
  if (stats->anti_spring == 1) {
    ShieldFlash();
    return;
  }
  isSpringFrozen = true;
  startPositionY = Position().y;
  const proto::TowerReference* row = attacker->Row();
  // Worked out at launch and carried by value, so the callback at the top of the throw needs
  // nothing from the attacker.
  const int damage = Damage(row ? row->atk() : 0);
  const engine::Vec3 p = Position();
  MoveTo({p.x, startPositionY + kSpringHeight, p.z}, kSpringTime, [this, damage] {
    currentHp -= damage;
    SetHpBar();
    PlayHitEffect();
    // The damage lands at the top of the throw. A survivor is brought down and then released; a
    // killed monster starts its death from up there.
    if (currentHp > 0) {
      const engine::Vec3 q = Position();
      MoveTo({q.x, startPositionY, q.z}, kSpringTime, [this] { isSpringFrozen = false; });
    } else {
      isSpringFrozen = false;
      PlayDeadAnimator();
    }
  });
}

void Monster::BattleSystem_EventFrozenNeedleAttack(Tower* attacker) {
  if (!attacker || !IsOnBoard()) return;
  // Remembered for the contact that follows: ContactBullet puts in its own tower only when none is
  // set.
  tower = attacker;
}

// ---- Poison and death ---------------------------------------------------------------------

void Monster::TickPoison(float dt) {
  poisonTime += dt;
  if (poisonTime < kPoisonInterval) return;
  // The time beyond the interval is dropped, not carried over: 1.95 plus a frame of 0.1 gives one
  // tick and restarts at 0. A long frame therefore costs one tick at most.
  poisonTime = 0;
  currentHp -= poisonAtk;
  SetHpBar();
  if (currentHp <= 0) {
    isPoisoning = false;
    PlayDeadAnimator();
  }
}

void Monster::PlayDeadAnimator() {
  if (isPlayDead) return;
  // 1.
  isPlayDead = true;
  if (boxCollider) boxCollider->SetEnabled(false);
  // Has to be read before LeaveBoard; the dead-monster record and the item request further down
  // both depend on it.
  const bool wasOnBoard = IsOnBoard();
  LeaveBoard();
  // Whatever moved or held it ends: only the death plays from here.
  EndTimedWork();
  if (hit && hit->ActiveSelf()) ScheduleHideHit();
  // 2.
  SoundManager::Sound(Define::Sound::Dead);
  // 3.
  if (wasOnBoard && BattleSystem::Battle == Define::Battle::PVP && !isPveLife_) RefreshDeadMonsterData();
  // 4.
  if (!t) return;
  // The way up is relative and the way down is not: a spring kill at 340 rises to 580 and then
  // falls to -200, one second in all.
  const unsigned life = life_;
  const float y = Position().y;
  auto seq = engine::tween::NewSequence();
  seq.Append(engine::tween::DOLocalMoveY(t, y + kDeathRise, kDeathHalfTime));
  seq.Append(engine::tween::DOLocalMoveY(t, kDeathFloorY, kDeathHalfTime));
  seq.SetTarget(t);
  seq.OnComplete([this, life, wasOnBoard] {
    // restore_ is raised only after the animation, and only for the same life. The item request
    // also waits until then, and it needs a PVE monster that died on the board in a PVE battle.
    if (life != life_) return;
    restore_ = true;
    if (wasOnBoard && isPveLife_ && BattleSystem::Battle == Define::Battle::PVE && pveMonsterReference)
      PlayerSystem::SendGetItem(pveMonsterReference->id());
  });
}

void Monster::RefreshDeadMonsterData() {
  if (!pvpMonsterReference) return;
  MonsterSystem::AddDeadMonster(pvpMonsterReference->id(), pvpMonsterReference);
}
