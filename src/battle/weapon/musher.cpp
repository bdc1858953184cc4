#include "battle/weapon/musher.h"

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/tower/tower.h"
#include "engine/log/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/tween/node_tweens.h"
#include "proto/messages.h"

namespace {
constexpr float kCrusherRise = 80;
constexpr float kCrusherMoveTime = 0.05f;
}  // namespace

void Musher::OnAwake() { bullet = t->Find("Mask/Bullet"); }

void Musher::Init(TowerDataPtr towerData, ::Tower* tower) {
  TowerData = std::move(towerData);
  Tower = tower;
  if (!bullet) engine::log::Error("Musher: the template has no crusher (Mask/Bullet)");
  // A fresh copy of the template has its rest place only in its rectangle until the first
  // layout pass: take it from there.
  if (bullet)
    if (auto* rt = engine::ui::RectTransform::Of(bullet)) rt->ApplyLayout();
  startPosition = bullet ? bullet->LocalPosition() : engine::Vec3{};
  isRestore = false;
}

void Musher::BattleSystem_EventMusherAttack(::Tower* tower) {
  if (isRestore || !tower || tower != Tower.Get() || !bullet) return;
  const proto::TowerReference* row = TowerData ? TowerData->Reference.get() : nullptr;
  const float hold = row ? static_cast<float>(row->frozen_time()) / 1000.0f : 0.0f;
  engine::Ref<Musher> self(this);
  engine::Ref<::Tower> owner(tower);
  MonsterSystem::OnMusherAttacked(tower, Define::MusherAttackState::Up);
  if (isRestore || !IsAlive()) return;
  holding_ = true;
  move_ = engine::tween::DOLocalMoveY(bullet, startPosition.y + kCrusherRise, kCrusherMoveTime).OnComplete([self, owner, hold] {
    Musher* m = self.Get();
    ::Tower* tw = owner.Get();
    if (!m || !m->IsAlive() || m->isRestore || !tw) return;
    MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Attack);
    if (!m->IsAlive() || m->isRestore) return;
    m->hold_ = engine::tween::DelayedCall(hold, [self, owner] {
      Musher* s = self.Get();
      ::Tower* w = owner.Get();
      if (!s || !s->IsAlive() || s->isRestore || !w) return;
      s->holding_ = false;
      MonsterSystem::OnMusherAttacked(w, Define::MusherAttackState::Down);
      if (!s->IsAlive() || s->isRestore || !s->bullet) return;
      s->move_ = engine::tween::DOLocalMoveY(s->bullet, s->startPosition.y, kCrusherMoveTime);
    });
  });
}

void Musher::StopStrike() {
  move_.Kill();
  hold_.Kill();
  if (bullet) engine::tween::Kill(bullet);
}

void Musher::GoBack() {
  if (isRestore) return;
  StopStrike();
  // Monsters held by a strike cut short are let go, or they would wait for a Down that never
  // comes.
  if (holding_) {
    holding_ = false;
    if (::Tower* tw = Tower.Get()) MonsterSystem::OnMusherAttacked(tw, Define::MusherAttackState::Down);
  }
  if (bullet) bullet->SetLocalPosition(startPosition);
  isRestore = true;
  OnUnregEvent();
  engine::Destroy(this);
}

void Musher::OnBeginDisable() { StopStrike(); }

void Musher::BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason) {
  if (!tower || tower != Tower.Get()) return;
  // A battle start keeps the weapon of a placed tower; a tower still being placed leaves the
  // board then, and its weapon must not stay behind on the pooled tower.
  if (reason == Define::RestoreBullet::StartGame && !tower->IsCanPlace) return;
  GoBack();
}

void Musher::BattleSystem_EventClearTowers() { GoBack(); }

void Musher::OnRegEvent() {
  BattleSystem::EventMusherAttack.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventMusherAttack(tw); });
  BattleSystem::EventRestoreBullet.Subscribe(
      this, [this](::Tower* tw, Define::RestoreBullet r) { BattleSystem_EventRestoreBullet(tw, r); });
  BattleSystem::EventClearTowers.Subscribe(this, [this] { BattleSystem_EventClearTowers(); });
}

void Musher::OnUnregEvent() {
  BattleSystem::EventMusherAttack.UnsubscribeOwner(this);
  BattleSystem::EventRestoreBullet.UnsubscribeOwner(this);
  BattleSystem::EventClearTowers.UnsubscribeOwner(this);
}
