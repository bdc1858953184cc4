/*
 * Carries one pooled bullet through a single use, from its set-up for a tower to the moment it is
 * marked for return. Init binds it to the tower, row and target and resets the body, scale and
 * tweens. After that the flying kinds are moved or timed from OnUpdate, while the stationary kinds
 * wait for attack events and play short chains of tweens. Those events also arrive for other
 * towers, so the handlers compare the tower first. `isRestore` ties it together: once it is true,
 * updates stop, strikes are refused and pending tween callbacks do nothing.
 */
#include "battle/weapon/bullet.h"

#include <cmath>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "battle/weapon/weapon_motion.h"
#include "battle/weapon/weapon_physics.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/time/clock.h"
#include "engine/tween/node_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/global.h"
#include "player/player_system.h"

namespace {

using R = proto::TowerReference;

// Where the horizontal flyers end: well past both ends of the board.
constexpr float kLeftEndX = -400;
constexpr float kRightEndX = 2200;
// DropRock falls to just under the ground row.
constexpr float kDropRockEndY = -10;
// Poison rises this far from where it was made.
constexpr float kPoisonRise = 30;
constexpr float kNeedleRestScale = 0.4f;
constexpr float kNeedleStrikeScale = 1.8f;
constexpr float kStrikeHalfTime = 0.05f;
constexpr float kPrickleThrust = 30;
constexpr float kPrickleColliderTime = 0.1f;
constexpr float kPrickleColliderMin = 0.1f;
constexpr float kTrapReach = 30;
// The body's mass until SetBallistic gives the two pushed kinds their own.
constexpr float kBodyRestMass = 0.0001f;

// The kinds that stay with their tower and strike on events. They are also the ones that can
// outlast the start of a game, see BattleSystem_EventRestoreBullet.
bool IsStationary(int kind) {
  return kind == R::Prickle || kind == R::Needle || kind == R::Trap || kind == R::FrozenNeedle;
}

}  // namespace

void Bullet::OnAwake() {
  if (engine::Node* n = t->Find("Icon")) {
    iconRectTransform = n;
    icon = n->GetComponent<engine::ui::Image>();
  }
  rigidbody = GetComponent<engine::physics::Rigidbody2D>();
  boxCollider = GetComponent<engine::physics::BoxCollider2D>();
}

// The bullet must already stand at its place, because `startPosition` is read from the node here
// and later moves are measured from it. A missing row is logged but does not stop the set-up;
// Attack then does nothing, and the bullet remains until its tower goes or a restore event
// arrives.
void Bullet::Init(int bulletIndex, TowerDataPtr towerData, Monster* target, ::Tower* tower, engine::Node* iconTransform) {
  // A pooled bullet's moves belong to its last use.
  StopStrikes();
  index = bulletIndex;
  TowerData = std::move(towerData);
  Tower = tower;
  towerIcon = iconTransform;
  const R* row = Row();
  if (!row) engine::log::Error("Bullet: no tower row");
  if (icon && row) Global::SetSprite(icon, "tower", row->bullet_icon(), true);
  // The collider takes the icon's size.
  engine::Vec2 size{0, 0};
  if (auto* rt = iconRectTransform ? engine::ui::RectTransform::Of(iconRectTransform) : nullptr) size = rt->Size();
  if (boxCollider) boxCollider->SetSize(size);
  // Kept as the full size, the base from which SetColliderScale works.
  colliderSize = size;
  // Clears the speed and spin left by an earlier flight. Gravity stays off unless the kind calls
  // SetBallistic further down, which therefore has to come after this block.
  if (rigidbody) {
    rigidbody->SetMass(kBodyRestMass);
    rigidbody->SetGravityScale(0);
    rigidbody->SetVelocity({0, 0});
    rigidbody->SetAngularVelocity(0);
  }
  startPosition = t->LocalPosition();
  restoreTime = 0;
  // A snapshot, not a link: the bullet does not follow the monster afterwards.
  if (target && target->GetNode()) targetPosition = target->GetNode()->LocalPosition();
  if (iconRectTransform) iconRectTransform->SetLocalRotation(0);
  // Has to precede the switch, where the needles set their own smaller scale. Other kinds need it
  // because an earlier use can have left the node scaled.
  t->SetLocalScale(engine::Vec3::One());
  switch (TowerType()) {
    case R::Needle:
    case R::FrozenNeedle:
      t->SetLocalScale({kNeedleRestScale, kNeedleRestScale, 1});
      break;
    case R::Bshooter:
      isBshoterAddForce = false;
      SetBallistic(Define::BshooterBulletMass, Define::BshooterBulletGravityScale);
      break;
    case R::Trap: {
      const Define::Direction d = tower && tower->TowerData ? tower->TowerData->Direction : Define::Direction::None;
      float rot = 0;
      switch (d) {
        case Define::Direction::Up: rot = 0; break;
        case Define::Direction::Down: rot = 180; break;
        case Define::Direction::Left: rot = 90; break;
        case Define::Direction::Right: rot = 270; break;
        default: break;
      }
      if (d != Define::Direction::None && iconRectTransform) iconRectTransform->SetLocalRotation(rot);
      // Only the icon is turned, not the collider, so a quarter turn swaps the collider's sides:
      // an icon of 20 by 60 facing Left gets a box of 60 by 20.
      if ((d == Define::Direction::Left || d == Define::Direction::Right) && boxCollider)
        boxCollider->SetSize({size.y, size.x});
      break;
    }
    case R::BubbleGun:
      isBubbleGunAddForce = false;
      SetBallistic(Define::BubbleGunBulletMass, Define::BubbleGunBulletGravityScale);
      break;
    default:
      break;
  }
  // Cleared last, when the rest of the bullet belongs to the new use.
  isRestore = false;
}

void Bullet::SetBallistic(float mass, float gravityScale) {
  if (!rigidbody) return;
  rigidbody->SetMass(mass);
  // The world's gravity is in board units; the row's scale is meant against physics gravity.
  float worldG = 0;
  if (engine::Engine* e = GetEngine()) worldG = std::fabs(engine::physics::PhysicsWorld::Of(*e).Settings().gravity.y);
  // The scale is corrected by the ratio of wanted to actual gravity. If the world pulls twice as
  // hard as wanted, a configured scale of 2 becomes 1. With no world gravity the scale is 0, which
  // avoids a division by zero.
  const float wanted = WeaponPhysics::kPhysicsGravity * WeaponPhysics::kBoardUnitsPerPhysicsUnit * WorldPerBoard();
  rigidbody->SetGravityScale(worldG > 0 ? gravityScale * wanted / worldG : 0);
}

float Bullet::WorldPerBoard() const {
  // The physics world works in world units; the board may be drawn scaled (the canvas fits the
  // screen), so board units are turned into world units through the bullet layer's scale.
  const engine::Node* layer = t ? t->Parent() : nullptr;
  const float s = layer ? std::fabs(layer->LossyScale().y) : 1.0f;
  // A layer scaled to zero would cancel both gravity and pushes, so it counts as unscaled.
  return s > 0 ? s : 1.0f;
}

// Turns a force meant to act for one short step into a single impulse in world units. The speed
// gained depends on the body's mass, so SetBallistic must have run before.
void Bullet::Push(engine::Vec2 force) {
  if (!rigidbody) return;
  const float k = WeaponPhysics::kOneShotForceSeconds * WeaponPhysics::kBoardUnitsPerPhysicsUnit * WorldPerBoard();
  rigidbody->AddForce({force.x * k, force.y * k}, engine::physics::ForceMode::Impulse);
}

void Bullet::OnUpdate() {
  // Already marked: the bullet stands still until the pool takes it.
  if (isRestore) return;
  // A bullet whose tower is gone goes back with it.
  if (!Tower.Get()) {
    isRestore = true;
    return;
  }
  Attack();
}

void Bullet::Attack() {
  const R* row = Row();
  if (!row) return;
  // Speed times frame time: a `bullet_speed` of 600 at 0.02 s per frame gives a step of 12 board
  // units.
  const float step = static_cast<float>(row->bullet_speed()) * engine::Time::DeltaTime();
  const engine::Vec3 here = t->LocalPosition();
  // Moves one step and marks the bullet once it is within MinDistance of the end. Callers pass the
  // end afresh each frame, so it must not move along with the bullet on the axis of flight.
  auto flyTo = [&](engine::Vec3 end) {
    const engine::Vec3 next = WeaponMotion::MoveTowards(here, end, step);
    t->SetLocalPosition(next);
    if (engine::Vec3::Distance(next, end) < Define::MinDistance) isRestore = true;
  };
  switch (row->tower_type()) {
    case R::Arrow:
    case R::Missile: {
      // The side is chosen from two positions fixed in Init, so the bullet cannot turn in
      // mid-flight and flies on past the target. From x 800 with a target at 500 it heads left, to
      // -400; equal x goes right. The unturned icon faces left, hence the 180 degrees for right,
      // and the tower's icon turns with it.
      const bool left = startPosition.x > targetPosition.x;
      const float rot = left ? 0.0f : 180.0f;
      if (iconRectTransform) iconRectTransform->SetLocalRotation(rot);
      if (towerIcon) towerIcon->SetLocalRotation(rot);
      Direction = left ? Define::Direction::Left : Define::Direction::Right;
      flyTo({left ? kLeftEndX : kRightEndX, here.y, 0});
      break;
    }
    case R::DropRock:
      if (iconRectTransform) iconRectTransform->SetLocalRotation(0);
      Direction = Define::Direction::Down;
      flyTo({here.x, kDropRockEndY, 0});
      break;
    case R::Poison:
      if (iconRectTransform) iconRectTransform->SetLocalRotation(0);
      Direction = Define::Direction::Up;
      // Measured from the start, not from the current position; otherwise the end would rise with
      // the bullet and never be reached.
      flyTo(startPosition + engine::Vec3{0, kPoisonRise, 0});
      break;
    case R::Bshooter:
      // One push per use; Init clears the flag. From then on the physics body carries the bullet,
      // and flight time decides its return, as there is no end point.
      if (!isBshoterAddForce) {
        isBshoterAddForce = true;
        // Centres the volley on zero: three bullets get -1, 0 and 1, four get -1.5, -0.5, 0.5 and
        // 1.5, and a single one goes straight up.
        const float spread = static_cast<float>(index) - static_cast<float>(row->bullet_count() - 1) / 2.0f;
        Push({spread * static_cast<float>(Define::BshooterBulletAddForceX), static_cast<float>(Define::BshooterBulletAddForceY)});
      }
      Direction = Define::Direction::Up;
      CountFlight();
      break;
    case R::BubbleGun:
      if (!isBubbleGunAddForce) {
        isBubbleGunAddForce = true;
        // Only Left and Right give a push; with another facing the bullet is left to gravity
        // alone.
        const Define::Direction d = TowerData ? TowerData->Direction : Define::Direction::None;
        if (d == Define::Direction::Right) Push({static_cast<float>(Define::BubbleGunAddForceX), 0});
        if (d == Define::Direction::Left) Push({-static_cast<float>(Define::BubbleGunAddForceX), 0});
      }
      Direction = Define::Direction::Up;
      CountFlight();
      break;
    default:
      break;
  }
}

void Bullet::CountFlight() {
  restoreTime += engine::Time::DeltaTime();
  if (restoreTime >= Define::BulletRestoreTime) isRestore = true;
}

// ---- Stationary strikes -------------------------------------------------------------------

void Bullet::StopPrickle() {
  prickleOpen.Kill();
  prickleClose.Kill();
}

// Stops whatever still moves or resizes the bullet. It runs before a new use, on a restore event
// and when the object is disabled, so that a late tween cannot shift a bullet that is idle or
// serving another tower.
void Bullet::StopStrikes() {
  StopPrickle();
  needleOpen.Kill();
  needleClose.Kill();
  frozenNeedleOpen.Kill();
  frozenNeedleClose.Kill();
  trapMove_.Kill();
  colliderTween_.Kill();
  if (t) engine::tween::Kill(t);
}

// Scales the stored full size rather than the current one, so repeated calls do not compound: 40
// by 20 at 0.1 is 4 by 2 each time.
void Bullet::SetColliderScale(float k) {
  if (boxCollider) boxCollider->SetSize({colliderSize.x * k, colliderSize.y * k});
}

// Strikes in two moves of 0.05 s: up to the start height, then 30 units below it, where the bullet
// stays until its next attack. The collider grows with the downward move and shrinks after it. A
// new attack cuts off a strike that is still running.
void Bullet::BattleSystem_EventPrickleAttack(::Tower* tower) {
  if (isRestore || !tower || tower != Tower.Get() || TowerType() != R::Prickle) return;
  StopPrickle();
  colliderTween_.Kill();
  // The callbacks hold a reference instead of a bare pointer and test it again at each stage,
  // since the bullet can be destroyed or marked for return between two tweens.
  engine::Ref<Bullet> self(this);
  const float restY = startPosition.y;
  prickleOpen = engine::tween::DOLocalMoveY(t, restY, kStrikeHalfTime).OnComplete([self, restY] {
    Bullet* b = self.Get();
    if (!b || !b->IsAlive() || b->isRestore) return;
    b->colliderTween_ = engine::tween::To([] { return kPrickleColliderMin; }, [self](float k) {
      if (Bullet* s = self.Get()) s->SetColliderScale(k);
    }, 1.0f, kPrickleColliderTime).SetTarget(b->t);
    b->prickleClose = engine::tween::DOLocalMoveY(b->t, restY - kPrickleThrust, kStrikeHalfTime).OnComplete([self] {
      Bullet* s = self.Get();
      if (!s || !s->IsAlive() || s->isRestore) return;
      // Growth is stopped first, so that two tweens do not set the collider's size at once.
      s->colliderTween_.Kill();
      s->colliderTween_ = engine::tween::To([] { return 1.0f; }, [self](float k) {
        if (Bullet* x = self.Get()) x->SetColliderScale(k);
      }, kPrickleColliderMin, kPrickleColliderTime).SetTarget(s->t);
    });
  });
}

// Swells the bullet from scale 0.4 to 1.8 and back, 0.05 s each way. Both handles must be members
// of this bullet: the callback writes the second one through a pointer, which is valid only
// because it first checks that the bullet still lives.
void Bullet::StrikeNeedle(engine::tween::Tween& open, engine::tween::Tween& close) {
  open.Kill();
  close.Kill();
  engine::Ref<Bullet> self(this);
  engine::tween::Tween* closeSlot = &close;
  open = engine::tween::DOScale(t, engine::Vec3{kNeedleStrikeScale, kNeedleStrikeScale, 1}, kStrikeHalfTime)
             .OnComplete([self, closeSlot] {
               Bullet* b = self.Get();
               if (!b || !b->IsAlive() || b->isRestore) return;
               *closeSlot = engine::tween::DOScale(b->t, engine::Vec3{kNeedleRestScale, kNeedleRestScale, 1}, kStrikeHalfTime);
             });
}

void Bullet::BattleSystem_EventNeedleAttack(::Tower* tower) {
  if (isRestore || !tower || tower != Tower.Get() || TowerType() != R::Needle) return;
  StrikeNeedle(needleOpen, needleClose);
}

void Bullet::BattleSystem_EventFrozenNeedleAttack(::Tower* tower) {
  if (isRestore || !tower || tower != Tower.Get() || TowerType() != R::FrozenNeedle) return;
  StrikeNeedle(frozenNeedleOpen, frozenNeedleClose);
}

// Thrusts 30 units the way the tower faces, reports the catch at full reach, then draws back.
// Without a facing there is neither a thrust nor a catch.
void Bullet::BattleSystem_EventTrapAttack(::Tower* tower, Monster* monster) {
  if (isRestore || !tower || tower != Tower.Get() || TowerType() != R::Trap) return;
  const Define::Direction d = tower->TowerData ? tower->TowerData->Direction : Define::Direction::None;
  // Starts from the rest position, so a strike that interrupts another still ends at the same
  // reach: resting at y 100 and facing Up, it goes to 130.
  engine::Vec3 out = startPosition;
  switch (d) {
    case Define::Direction::Up: out.y += kTrapReach; break;
    case Define::Direction::Down: out.y -= kTrapReach; break;
    case Define::Direction::Left: out.x -= kTrapReach; break;
    case Define::Direction::Right: out.x += kTrapReach; break;
    default: return;
  }
  const bool vertical = d == Define::Direction::Up || d == Define::Direction::Down;
  engine::Ref<Bullet> self(this);
  engine::Ref<::Tower> owner(tower);
  // The catch comes 0.05 s after the attack, and the monster may be gone by then.
  engine::Ref<Monster> prey(monster);
  trapMove_.Kill();
  trapMove_ = (vertical ? engine::tween::DOLocalMoveY(t, out.y, kStrikeHalfTime)
                        : engine::tween::DOLocalMoveX(t, out.x, kStrikeHalfTime))
                  .OnComplete([self, owner, prey, vertical] {
                    Bullet* b = self.Get();
                    if (!b || !b->IsAlive() || b->isRestore) return;
                    if (::Tower* tw = owner.Get()) MonsterSystem::OnTrapAttacked(tw, prey.Get());
                    // Checked again because handling the catch may have sent this bullet back.
                    if (b->isRestore || !b->IsAlive()) return;
                    b->trapMove_ = vertical ? engine::tween::DOLocalMoveY(b->t, b->startPosition.y, kStrikeHalfTime)
                                            : engine::tween::DOLocalMoveX(b->t, b->startPosition.x, kStrikeHalfTime);
                  });
}

void Bullet::InitPrickleBullet() {
  StopPrickle();
  colliderTween_.Kill();
  t->SetLocalPosition(startPosition);
}

// ---- Return and reset ---------------------------------------------------------------------

void Bullet::BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason) {
  if (isRestore || !tower || tower != Tower.Get()) return;
  // At the start of a game a placed tower keeps its stationary bullet, while flying bullets and
  // those of a tower still being placed go back. Other reasons return any kind.
  if (reason == Define::RestoreBullet::StartGame && IsStationary(TowerType()) && !tower->IsCanPlace) return;
  isRestore = true;
  StopStrikes();
}

// Between strikes a Prickle rests 30 units below its start, so the settlement puts it back at its
// starting height.
void Bullet::PlayerSystem_EventRefreshPVESettlement() {
  if (TowerType() == R::Prickle) InitPrickleBullet();
}

void Bullet::PlayerSystem_EventRefreshPVPSettlement() {
  if (TowerType() == R::Prickle) InitPrickleBullet();
}

// Unlike the settlement handlers this moves a bullet of any kind back to its start, and it does
// not mark it for return.
void Bullet::BattleSystem_EventResetGame() {
  StopPrickle();
  colliderTween_.Kill();
  if (t) t->SetLocalPosition(startPosition);
}

void Bullet::OnBeginDisable() {
  // Back in the pool: nothing of this use moves it any more.
  StopStrikes();
}

// The handlers capture a bare `this`, so each subscription here needs its counterpart in
// OnUnregEvent; one left behind would call into a destroyed bullet.
void Bullet::OnRegEvent() {
  BattleSystem::EventPrickleAttack.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventPrickleAttack(tw); });
  BattleSystem::EventNeedleAttack.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventNeedleAttack(tw); });
  BattleSystem::EventTrapAttack.Subscribe(this, [this](::Tower* tw, Monster* m) { BattleSystem_EventTrapAttack(tw, m); });
  BattleSystem::EventFrozenNeedleAttack.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventFrozenNeedleAttack(tw); });
  BattleSystem::EventRestoreBullet.Subscribe(
      this, [this](::Tower* tw, Define::RestoreBullet r) { BattleSystem_EventRestoreBullet(tw, r); });
  PlayerSystem::EventRefreshPVESettlement.Subscribe(this, [this](auto) { PlayerSystem_EventRefreshPVESettlement(); });
  PlayerSystem::EventRefreshPVPSettlement.Subscribe(this, [this](auto) { PlayerSystem_EventRefreshPVPSettlement(); });
  BattleSystem::EventResetGame.Subscribe(this, [this] { BattleSystem_EventResetGame(); });
}

void Bullet::OnUnregEvent() {
  BattleSystem::EventPrickleAttack.UnsubscribeOwner(this);
  BattleSystem::EventNeedleAttack.UnsubscribeOwner(this);
  BattleSystem::EventTrapAttack.UnsubscribeOwner(this);
  BattleSystem::EventFrozenNeedleAttack.UnsubscribeOwner(this);
  BattleSystem::EventRestoreBullet.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshPVESettlement.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshPVPSettlement.UnsubscribeOwner(this);
  BattleSystem::EventResetGame.UnsubscribeOwner(this);
}

// The pointer is borrowed from `TowerData`, which the bullet shares, so it should not be kept
// beyond the next Init.
const proto::TowerReference* Bullet::Row() const { return TowerData ? TowerData->Reference.get() : nullptr; }

int Bullet::TowerType() const {
  const auto* r = Row();
  return r ? r->tower_type() : 0;
}
