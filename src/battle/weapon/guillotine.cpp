#include "battle/weapon/guillotine.h"

#include "battle/hubs/battle_system.h"
#include "battle/tower/tower.h"
#include "battle/weapon/weapon_motion.h"
#include "engine/log/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/physics/box_collider2d.h"
#include "engine/time/clock.h"
#include "proto/messages.h"

namespace {
using R = proto::TowerReference;
}  // namespace

void Guillotine::OnAwake() {
  bullet = t->Find("Mask/Bullet");
  boxCollider = GetComponent<engine::physics::BoxCollider2D>();
}

void Guillotine::Init(TowerDataPtr towerData, ::Tower* tower) {
  TowerData = std::move(towerData);
  Tower = tower;
  if (!bullet) engine::log::Error("Guillotine: the template has no blade (Mask/Bullet)");
  // A fresh copy of the template has its rest place only in its rectangle until the first
  // layout pass: take it from there.
  if (bullet)
    if (auto* rt = engine::ui::RectTransform::Of(bullet)) rt->ApplyLayout();
  startPosition = bullet ? bullet->LocalPosition() : engine::Vec3{};
  isCanAttackMonster = IsOpenGuillotine = IsCloseGuillotine = false;
  FollowBlade();
  isRestore = false;
}

void Guillotine::BattleSystem_EventGuillotineAttack(::Tower* tower) {
  if (isRestore || !tower || tower != Tower.Get()) return;
  // A drop or a return under way is not restarted.
  if (IsOpenGuillotine || IsCloseGuillotine) return;
  IsOpenGuillotine = true;
  IsCloseGuillotine = false;
}

void Guillotine::OnUpdate() {
  if (isRestore) return;
  Attack();
}

void Guillotine::FollowBlade() {
  // The collider sits on the blade wherever it is, in the guillotine's own frame.
  if (!boxCollider || !bullet) return;
  const engine::Vec3 p = t->InverseTransformPoint(bullet->Position());
  boxCollider->SetOffset({p.x, p.y});
}

void Guillotine::Attack() {
  const proto::TowerReference* row = TowerData ? TowerData->Reference.get() : nullptr;
  if (!row || row->tower_type() != R::Guillotine || !bullet) return;
  const float dt = engine::Time::DeltaTime();
  if (IsOpenGuillotine && !IsCloseGuillotine) {
    const engine::Vec3 bottom =
        startPosition - engine::Vec3{0, static_cast<float>(Define::PerGridHeight * row->bullet_range()), 0};
    const engine::Vec3 next = WeaponMotion::MoveTowards(bullet->LocalPosition(), bottom, static_cast<float>(row->bullet_speed()) * dt);
    bullet->SetLocalPosition(next);
    FollowBlade();
    Direction = Define::Direction::Down;
    if (engine::Vec3::Distance(next, bottom) >= Define::MinDistance) return;
    IsOpenGuillotine = false;
    IsCloseGuillotine = true;
  }
  if (IsCloseGuillotine) {
    // The row's attack interval is the return speed.
    const engine::Vec3 next =
        WeaponMotion::MoveTowards(bullet->LocalPosition(), startPosition, static_cast<float>(row->atk_interval()) * dt);
    bullet->SetLocalPosition(next);
    FollowBlade();
    if (engine::Vec3::Distance(next, startPosition) < Define::MinDistance)
      isCanAttackMonster = IsOpenGuillotine = IsCloseGuillotine = false;
  }
}

void Guillotine::GoBack() {
  if (isRestore) return;
  // The blade rests for the next use; the component goes, the pool takes the object back.
  if (bullet) bullet->SetLocalPosition(startPosition);
  IsOpenGuillotine = IsCloseGuillotine = isCanAttackMonster = false;
  isRestore = true;
  OnUnregEvent();
  engine::Destroy(this);
}

void Guillotine::BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason) {
  if (!tower || tower != Tower.Get()) return;
  // A battle start keeps the weapon of a placed tower; a tower still being placed leaves the
  // board then, and its weapon must not stay behind on the pooled tower.
  if (reason == Define::RestoreBullet::StartGame && !tower->IsCanPlace) return;
  GoBack();
}

void Guillotine::BattleSystem_EventClearTowers() { GoBack(); }

void Guillotine::OnRegEvent() {
  BattleSystem::EventGuillotineAttack.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventGuillotineAttack(tw); });
  BattleSystem::EventRestoreBullet.Subscribe(
      this, [this](::Tower* tw, Define::RestoreBullet r) { BattleSystem_EventRestoreBullet(tw, r); });
  BattleSystem::EventClearTowers.Subscribe(this, [this] { BattleSystem_EventClearTowers(); });
}

void Guillotine::OnUnregEvent() {
  BattleSystem::EventGuillotineAttack.UnsubscribeOwner(this);
  BattleSystem::EventRestoreBullet.UnsubscribeOwner(this);
  BattleSystem::EventClearTowers.UnsubscribeOwner(this);
}
