#include "battle/weapon/bullet.h"

#include "battle/tower/tower.h"

void Bullet::Init(int bulletIndex, TowerDataPtr towerData, Monster*, ::Tower* tower, engine::Node* iconTransform) {
  index = bulletIndex;
  TowerData = std::move(towerData);
  Tower = tower;
  towerIcon = iconTransform;
  isRestore = false;
}

void Bullet::Attack() {}
void Bullet::InitPrickleBullet() {}
void Bullet::OnAwake() {}
void Bullet::OnUpdate() {}
void Bullet::OnRegEvent() {}
void Bullet::OnUnregEvent() {}
void Bullet::BattleSystem_EventPrickleAttack(::Tower*) {}
void Bullet::BattleSystem_EventNeedleAttack(::Tower*) {}
void Bullet::BattleSystem_EventTrapAttack(::Tower*, Monster*) {}
void Bullet::BattleSystem_EventFrozenNeedleAttack(::Tower*) {}
void Bullet::BattleSystem_EventRestoreBullet(::Tower*, Define::RestoreBullet) {}
void Bullet::PlayerSystem_EventRefreshPVESettlement() {}
void Bullet::PlayerSystem_EventRefreshPVPSettlement() {}
void Bullet::BattleSystem_EventResetGame() {}

const proto::TowerReference* Bullet::Row() const { return TowerData ? TowerData->Reference.get() : nullptr; }
int Bullet::TowerType() const {
  const auto* r = Row();
  return r ? r->tower_type() : 0;
}
