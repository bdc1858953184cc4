#pragma once
// The crusher of a musher tower: at each attack it rises, holds for the row's frozen time and
// comes down, telling the monsters each step. Pooled ("Musher"); it destroys its component when
// it goes back, so each use starts with a new one.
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

using MusherTowerRef = engine::Ref<Tower>;

class Musher : public engine::Cloneable<Musher, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  using TowerDataPtr = std::shared_ptr<::TowerData>;

  engine::Node* bullet = nullptr;  // "Mask/Bullet", the crusher part

  TowerDataPtr TowerData;
  MusherTowerRef Tower;
  engine::Vec3 startPosition;  // the crusher's rest position

  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init(TowerDataPtr towerData, ::Tower* tower);

  void OnAwake() override;
  void OnBeginDisable() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void BattleSystem_EventMusherAttack(::Tower* tower);
  void BattleSystem_EventRestoreBullet(::Tower* tower, Define::RestoreBullet reason);
  void BattleSystem_EventClearTowers();

 private:
  void GoBack();
  void StopStrike();
  engine::tween::Tween move_;
  engine::tween::Tween hold_;
  // Between the strike's Up and Down steps: the monsters under it are held.
  bool holding_ = false;
};
