#include "battle/tower/tower.h"

#include "proto/messages.h"

void Tower::Init(TowerDataPtr towerData, engine::Node* towersLayer, engine::Node* child, engine::Node* fore,
                 engine::Node* back) {
  InitCommon(std::move(towerData), towersLayer, child, fore, back, false);
}

void Tower::Init(TowerDataPtr towerData, EmbattlePtr embattleTowerData, engine::Node* towersLayer,
                 engine::Node* child, engine::Node* fore, engine::Node* back) {
  if (embattleTowerData) TowerIndex = embattleTowerData->TowerIndex;
  InitCommon(std::move(towerData), towersLayer, child, fore, back, true);
}

void Tower::InitCommon(TowerDataPtr towerData, engine::Node* towersLayer, engine::Node* child, engine::Node* fore,
                       engine::Node* back, bool saved) {
  towers = towersLayer;
  towersChild = child;
  foreBulletsChild = fore;
  backBulletsChild = back;
  TowerData = std::move(towerData);
  IsCanPlace = !saved;
  IsMoveComplete = isPlace = saved;
  isRestore = false;
}

void Tower::OnAwake() {}
void Tower::OnUpdate() {}
void Tower::OnRegEvent() {}
void Tower::OnUnregEvent() {}

const proto::TowerReference* Tower::Row() const { return TowerData ? TowerData->Reference.get() : nullptr; }
int Tower::TowerType() const {
  const auto* r = Row();
  return r ? r->tower_type() : 0;
}
engine::Vec3 Tower::Position() const { return GetNode() ? GetNode()->LocalPosition() : engine::Vec3{}; }
