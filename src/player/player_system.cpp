/*
 * Ties protocol ids to the static reply handlers through one constant table, and answers lookups
 * over the shared record lists. Init passes the table to the transport; afterwards the handlers
 * replace or update the lists and the lookups read whatever they hold at that moment. Records are
 * returned as shared pointers, so a caller works on the stored object and not on a copy. An empty
 * list yields null, an empty list or 0, depending on the lookup.
 */
#include "player/player_system.h"

#include <utility>

#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

namespace {

using Handler = void (*)(int32_t, const std::string&, const PlayerSystem::Bytes&, int32_t);

// The fixed order in which the handlers register: account replies, pushed information, then
// the replies to the player's actions.
const std::pair<int32_t, Handler> kHandlers[] = {
    {ProtoID::S2CLogin, &PlayerSystem::OnLogin},
    {ProtoID::S2CGetCode, &PlayerSystem::OnGetCode},
    {ProtoID::S2CRegister, &PlayerSystem::OnRegister},
    {ProtoID::S2CChangePassword, &PlayerSystem::OnUpdatePassword},
    {ProtoID::S2CSystem, &PlayerSystem::OnSystem},
    {ProtoID::S2CPlayerInfo, &PlayerSystem::OnPlayerInfo},
    {ProtoID::S2CTowerInfo, &PlayerSystem::OnTowerInfo},
    {ProtoID::S2CCustomInfo, &PlayerSystem::OnCustomInfo},
    {ProtoID::S2CChallengedInfo, &PlayerSystem::OnChallengedInfo},
    {ProtoID::S2CChapterRewardInfo, &PlayerSystem::OnChapterRewardInfo},
    {ProtoID::S2CRefreshTower, &PlayerSystem::OnRefreshTower},
    {ProtoID::S2CLevelupTower, &PlayerSystem::OnLevelupTower},
    {ProtoID::S2CRefreshBuilding, &PlayerSystem::OnRefreshBuilding},
    {ProtoID::S2CLevelupBuilding, &PlayerSystem::OnLevelupBuilding},
    {ProtoID::S2CMonsterInfo, &PlayerSystem::OnMonsterInfo},
    {ProtoID::S2CRefreshMonster, &PlayerSystem::OnRefreshMonster},
    {ProtoID::S2CTrainMonster, &PlayerSystem::OnTrainMonster},
    {ProtoID::S2CGetYield, &PlayerSystem::OnGetYield},
    {ProtoID::S2CGetItem, &PlayerSystem::OnGetItem},
    {ProtoID::S2CPVESettlement, &PlayerSystem::OnPVESettlement},
    {ProtoID::S2CPVPSettlement, &PlayerSystem::OnPVPSettlement},
    {ProtoID::S2CKeepEmbattle, &PlayerSystem::OnKeepEmbattle},
    {ProtoID::S2CMatching, &PlayerSystem::OnMatching},
    {ProtoID::S2CBuildingSpeedup, &PlayerSystem::OnBuildingSpeedup},
    {ProtoID::S2CTowerSpeedup, &PlayerSystem::OnTowerSpeedup},
    {ProtoID::S2CMonsterSpeedup, &PlayerSystem::OnMonsterSpeedup},
    {ProtoID::S2CGetChapterReward, &PlayerSystem::OnGetChapterReward},
    {ProtoID::S2CGetDiamond, &PlayerSystem::OnGetDiamond},
    {ProtoID::S2CBuyItem, &PlayerSystem::OnBuyItem},
    {ProtoID::S2CGuideStep, &PlayerSystem::OnGuideStep},
    {ProtoID::S2CMonsterTowerGuide, &PlayerSystem::OnMonsterTowerGuide},
    {ProtoID::S2CPVPGuide, &PlayerSystem::OnPVPGuide},
};

// Linear search that skips null entries before calling `pred`, which may therefore take a plain
// reference. The returned pointer shares ownership, so the record outlives a later replacement of
// its list.
template <class T, class Pred>
std::shared_ptr<T> First(const PlayerSystem::List<T>& list, Pred pred) {
  for (const auto& e : list)
    if (e && pred(*e)) return e;
  return nullptr;
}

}  // namespace

void PlayerSystem::Init() { RegisterMessage(); }

// The Handler type of the table also selects the right overload where a raiser has the same name,
// as with OnRefreshTower.
void PlayerSystem::RegisterMessage() {
  // An id that already has a handler keeps it (the transport logs the refusal).
  for (const auto& [id, handler] : kHandlers) HttpGameNetwork::Register(id, handler);
}

// Null when the list has no such tower, so callers must test the result.
std::shared_ptr<TowerData> PlayerSystem::GetTowerData(int towerId) {
  return First(TowerDatas, [&](const TowerData& t) { return t.TowerId == towerId; });
}

std::shared_ptr<TowerData> PlayerSystem::GetChallengedTowerData(int towerId) {
  return First(ChallengedTowerDatas, [&](const TowerData& t) { return t.TowerId == towerId; });
}

// With placement numbers 4 and 7 in the list, 7 finds the second entry and 1 finds nothing.
std::shared_ptr<EmbattleTowerData> PlayerSystem::GetEmbattleTowerData(int towerIndex) {
  return First(EmbattleTowerDatas, [&](const EmbattleTowerData& t) { return t.TowerIndex == towerIndex; });
}

// The vector is new but its records are the stored ones. With levels 1 to 20 loaded, chapter 2
// gives levels 11 to 20; an unknown chapter gives an empty list.
PlayerSystem::List<CustomData> PlayerSystem::GetCustomDatas(int chapter) {
  List<CustomData> out;
  for (const auto& c : CustomDatas)
    if (c && c->Chapter == chapter) out.push_back(c);
  return out;
}

int PlayerSystem::GetChapterReward(int chapter) {
  const auto found = First(ChapterRewardDatas, [&](const ChapterRewardData& r) { return r.Chapter == chapter; });
  // A chapter without an entry and an entry whose Reward is 0 look the same to the caller.
  return found ? found->Reward : 0;
}
