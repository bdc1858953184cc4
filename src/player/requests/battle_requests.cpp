// Requests at the edges of a battle: the PVE and PVP results, the saved layout and the search
// for a PVP opponent.
#include "battle/hubs/monster_system.h"
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendPVESettlement(int custom, int star) {
  proto::C2SPVESettlement m;
  m.set_current_custom(custom);
  m.set_star(star);
  HttpGameNetwork::SendMessage(ProtoID::C2SPVESettlement, m);
}

// The opponent's account and the match's time stamp go back as the match reply gave them; the
// server finds the match by them. The kill tally is kept ascending by monster id.
void PlayerSystem::SendPVPSettlement(bool isVictory) {
  proto::C2SPVPSettlement m;
  m.set_is_victory(isVictory);
  // No match yet: no account, so the field stays out.
  if (!ChallengeData::ChallengedAccount.empty()) m.set_challenged_account(ChallengeData::ChallengedAccount);
  m.set_time_stamp(ChallengeData::TimeStamp);
  for (const auto& dead : MonsterSystem::DeadMonsterDatas) {
    if (!dead) continue;
    auto e = m.add_dead_monster();
    e->set_monster_id(dead->MonsterId);
    e->set_monster_count(dead->MonsterCount);
  }
  HttpGameNetwork::SendMessage(ProtoID::C2SPVPSettlement, m);
}

// true: the reset button; the layout is gone on the client at once, whatever the server says.
// false: the layout as placed, in placement order, positions in whole board units.
void PlayerSystem::SendKeepEmbattle(bool isResetEmbattleTower) {
  proto::C2SKeepEmbattle m;
  if (isResetEmbattleTower) {
    EmbattleTowerDatas.clear();
  } else {
    for (const auto& t : EmbattleTowerDatas) {
      if (!t) continue;
      auto e = m.add_embattle_tower();
      e->set_tower_id(t->TowerId);
      e->set_tower_index(t->TowerIndex);
      e->set_direction(static_cast<int32_t>(t->Direction));
      e->set_position_x(EmbattleTowerData::WholeUnits(t->PositionX));
      e->set_position_y(EmbattleTowerData::WholeUnits(t->PositionY));
    }
  }
  HttpGameNetwork::SendMessage(ProtoID::C2SKeepEmbattle, m);
}

void PlayerSystem::SendMatching() {
  proto::C2SMatching m;
  HttpGameNetwork::SendMessage(ProtoID::C2SMatching, m);
}
