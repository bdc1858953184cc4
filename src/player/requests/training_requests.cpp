// Requests of monster training: queue units, ask for a kind's state once its unit has ended,
// and finish all training for diamonds.
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendRefreshMonster(int monsterId) {
  proto::C2SRefreshMonster m;
  m.set_monster_id(monsterId);
  HttpGameNetwork::SendMessage(ProtoID::C2SRefreshMonster, m);
}

void PlayerSystem::SendTrainMonster(int monsterId, int monsterTrainCount) {
  proto::C2STrainMonster m;
  m.set_monster_id(monsterId);
  m.set_monster_train_count(monsterTrainCount);
  HttpGameNetwork::SendMessage(ProtoID::C2STrainMonster, m);
}

void PlayerSystem::SendMonsterSpeedup() {
  proto::C2SMonsterSpeedup m;
  HttpGameNetwork::SendMessage(ProtoID::C2SMonsterSpeedup, m);
}
