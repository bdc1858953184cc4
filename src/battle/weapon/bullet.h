#pragma once
// A tower's bullet: a projectile that flies (arrows, rocks, poison, missiles, the thrown shots
// of the Bshooter and the bubbles), or the stationary part of a prickle, needle, trap or frozen
// needle tower that strikes in place. Pooled ("Bullet"); the component stays with the object,
// and Init resets what a new use needs.
#include <memory>

#include "battle/hubs/battle_types.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "framework/content/pool/object_pool.h"
#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
}
namespace engine::physics {
class Rigidbody2D;
class BoxCollider2D;
}  // namespace engine::physics

using BulletTowerRef = engine::Ref<Tower>;

class Bullet : public engine::Cloneable<Bullet, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  using TowerDataPtr = std::shared_ptr<::TowerData>;

  // Children and own parts, found when the component wakes.
  engine::ui::Image* icon = nullptr;
  engine::Node* iconRectTransform = nullptr;
  engine::physics::Rigidbody2D* rigidbody = nullptr;
  engine::physics::BoxCollider2D* boxCollider = nullptr;

  engine::Node* towerIcon = nullptr;
  BulletTowerRef Tower;
  TowerDataPtr TowerData;
  engine::Vec3 startPosition;
  engine::Vec3 targetPosition;
  engine::Vec2 colliderSize;  // collider size after Init
  bool isBshoterAddForce = false;
  bool isBubbleGunAddForce = false;
  int index = 0;
  float restoreTime = 0;
  Define::Direction Direction = Define::Direction::None;
  // The running strike moves: prickle open and close, needle, frozen needle.
  engine::tween::Tween prickleOpen, prickleClose, needleOpen, needleClose, frozenNeedleOpen, frozenNeedleClose;

  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init(int index, TowerDataPtr towerData, Monster* target, ::Tower* tower, engine::Node* iconTransform);
  // The per-frame flight.
  void Attack();
  void InitPrickleBullet();

  void OnAwake() override;
  void OnUpdate() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void BattleSystem_EventPrickleAttack(::Tower* tower);
  void BattleSystem_EventNeedleAttack(::Tower* tower);
  void BattleSystem_EventTrapAttack(::Tower* tower, Monster* monster);
  void BattleSystem_EventFrozenNeedleAttack(::Tower* tower);
  void BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason);
  void PlayerSystem_EventRefreshPVESettlement();
  void PlayerSystem_EventRefreshPVPSettlement();
  void BattleSystem_EventResetGame();

  void OnBeginDisable() override;

  // The row, or null.
  const proto::TowerReference* Row() const;
  int TowerType() const;

 private:
  // Mass and a gravity scale meant against physics gravity, in the world's board units.
  void SetBallistic(float mass, float gravityScale);
  // A one-shot force of the row's constants (physics units).
  void Push(engine::Vec2 force);
  void CountFlight();
  // World units in one board unit where the bullet flies.
  float WorldPerBoard() const;
  void StopPrickle();
  // Every running move of this bullet.
  void StopStrikes();
  void SetColliderScale(float k);
  void StrikeNeedle(engine::tween::Tween& open, engine::tween::Tween& close);
  engine::tween::Tween trapMove_;
  engine::tween::Tween colliderTween_;
};
