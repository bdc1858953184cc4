// Requests of tower and building upgrades: start one, finish it for diamonds, and ask for the
// state once the finish time has passed on the server clock.
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendRefreshTower(int towerId) {
  proto::C2SRefreshTower m;
  m.set_tower_id(towerId);
  HttpGameNetwork::SendMessage(ProtoID::C2SRefreshTower, m);
}

void PlayerSystem::SendLevelupTower(int towerId) {
  proto::C2SLevelupTower m;
  m.set_tower_id(towerId);
  HttpGameNetwork::SendMessage(ProtoID::C2SLevelupTower, m);
}

void PlayerSystem::SendRefreshBuilding(ConditionType conditionType) {
  proto::C2SRefreshBuilding m;
  m.set_condition_type(static_cast<int32_t>(conditionType));
  HttpGameNetwork::SendMessage(ProtoID::C2SRefreshBuilding, m);
}

void PlayerSystem::SendLevelupBuilding(ConditionType conditionType) {
  proto::C2SLevelupBuilding m;
  m.set_condition_type(static_cast<int32_t>(conditionType));
  HttpGameNetwork::SendMessage(ProtoID::C2SLevelupBuilding, m);
}

void PlayerSystem::SendBuildingSpeedup(ConditionType conditionType) {
  proto::C2SBuildingSpeedup m;
  m.set_condition_type(static_cast<int32_t>(conditionType));
  HttpGameNetwork::SendMessage(ProtoID::C2SBuildingSpeedup, m);
}

void PlayerSystem::SendTowerSpeedup(int towerId) {
  proto::C2STowerSpeedup m;
  m.set_tower_id(towerId);
  HttpGameNetwork::SendMessage(ProtoID::C2STowerSpeedup, m);
}
