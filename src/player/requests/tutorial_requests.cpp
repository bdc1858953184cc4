// Requests that save the three tutorials' progress: each sends what the player record holds at
// the moment of the call, which the tutorial flow has just set.
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendGuideStep() {
  proto::C2SGuideStep m;
  m.set_guide_step(PlayerData::GuideStep);
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, m);
}

void PlayerSystem::SendMonsterTowerGuide() {
  proto::C2SMonsterTowerGuide m;
  m.set_monster_tower_guide(PlayerData::MonsterTowerGuide);
  HttpGameNetwork::SendMessage(ProtoID::C2SMonsterTowerGuide, m);
}

void PlayerSystem::SendPVPGuide() {
  proto::C2SPVPGuide m;
  m.set_pvp_guide(PlayerData::PVPGuide);
  HttpGameNetwork::SendMessage(ProtoID::C2SPVPGuide, m);
}
