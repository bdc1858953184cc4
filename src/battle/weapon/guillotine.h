#pragma once
// The blade of a guillotine tower: it drops when the tower attacks and returns to rest; it hurts
// monsters only while dropping. Pooled ("Guillotine"); it destroys its component when it goes
// back, so each use starts with a new one.
#include <memory>

#include "battle/hubs/battle_types.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "framework/content/pool/object_pool.h"
#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"

namespace engine::physics {
class BoxCollider2D;
}

using GuillotineTowerRef = engine::Ref<Tower>;

class Guillotine : public engine::Cloneable<Guillotine, UIPanelBehaviour>,
                   public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  using TowerDataPtr = std::shared_ptr<::TowerData>;

  engine::Node* bullet = nullptr;  // "Mask/Bullet", the blade
  engine::physics::BoxCollider2D* boxCollider = nullptr;

  TowerDataPtr TowerData;
  GuillotineTowerRef Tower;
  Define::Direction Direction = Define::Direction::None;
  engine::Vec3 startPosition;  // the blade's rest position
  bool isCanAttackMonster = false;
  bool IsOpenGuillotine = false;   // dropping
  bool IsCloseGuillotine = false;  // returning

  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init(TowerDataPtr towerData, ::Tower* tower);
  // The per-frame drop and return.
  void Attack();

  void OnAwake() override;
  void OnUpdate() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void BattleSystem_EventGuillotineAttack(::Tower* tower);
  void BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason);
  void BattleSystem_EventClearTowers();

 private:
  void GoBack();
  void FollowBlade();
};
