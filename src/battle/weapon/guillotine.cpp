#include "battle/weapon/guillotine.h"

#include "battle/tower/tower.h"

void Guillotine::Init(TowerDataPtr towerData, ::Tower* tower) {
  TowerData = std::move(towerData);
  Tower = tower;
  isRestore = false;
}

void Guillotine::Attack() {}
void Guillotine::OnAwake() {}
void Guillotine::OnUpdate() {}
void Guillotine::OnRegEvent() {}
void Guillotine::OnUnregEvent() {}
void Guillotine::BattleSystem_EventGuillotineAttack(::Tower*) {}
void Guillotine::BattleSystem_EventRestoreBullet(::Tower*, Define::RestoreBullet) {}
void Guillotine::BattleSystem_EventClearTowers() {}
void Guillotine::GoBack() {}
