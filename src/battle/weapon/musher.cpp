#include "battle/weapon/musher.h"

#include "battle/tower/tower.h"

void Musher::Init(TowerDataPtr towerData, ::Tower* tower) {
  TowerData = std::move(towerData);
  Tower = tower;
  isRestore = false;
}

void Musher::OnAwake() {}
void Musher::OnRegEvent() {}
void Musher::OnUnregEvent() {}
void Musher::BattleSystem_EventMusherAttack(::Tower*) {}
void Musher::BattleSystem_EventRestoreBullet(::Tower*, Define::RestoreBullet) {}
void Musher::BattleSystem_EventClearTowers() {}
void Musher::GoBack() {}
