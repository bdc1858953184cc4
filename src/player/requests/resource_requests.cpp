// Requests that bring resources in: a base's yield, a monster's drop, a chapter's reward box,
// the diamonds of a watched video and a shop offer.
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendGetYield(proto::ItemType itemType) {
  proto::C2SGetYield m;
  m.set_item_type(itemType);
  HttpGameNetwork::SendMessage(ProtoID::C2SGetYield, m);
}

// `monsterId` is the PVE monster row's id.
void PlayerSystem::SendGetItem(int monsterId) {
  proto::C2SGetItem m;
  m.set_monster_id(monsterId);
  HttpGameNetwork::SendMessage(ProtoID::C2SGetItem, m);
}

void PlayerSystem::SendGetChapterReward(int chapter) {
  proto::C2SGetChapterReward m;
  m.set_chapter(chapter);
  HttpGameNetwork::SendMessage(ProtoID::C2SGetChapterReward, m);
}

void PlayerSystem::SendGetDiamond() {
  proto::C2SGetDiamond m;
  HttpGameNetwork::SendMessage(ProtoID::C2SGetDiamond, m);
}

void PlayerSystem::SendBuyItem(int id) {
  proto::C2SBuyItem m;
  m.set_shop_id(id);
  HttpGameNetwork::SendMessage(ProtoID::C2SBuyItem, m);
}
