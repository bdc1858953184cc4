/*
 * Turns a numeric message id into an empty object of the matching class, so that code holding only
 * the number can parse or fill a message through the ProtoMessage interface. NewMessage picks the
 * class in a switch over the ProtoID constants, and Make creates it. Nothing is cached or shared:
 * each call for a known id gives the caller a separate object to own.
 */
#include "protocol/messages.h"

namespace ProtoID {
namespace {

// Gives every case the same return type by converting the new T's pointer to one to the base
// class. T must therefore derive from ProtoMessage and be constructible without arguments, which
// is checked when the case is compiled. The object is later deleted through the base pointer.
template <typename T>
std::unique_ptr<ProtoMessage> Make() {
  return std::make_unique<T>();
}

}  // namespace

// A new message needs its constant in proto_id.h, its text in the name table of proto_id.cpp and a
// case here. The compiler does not report a forgotten case: the id simply yields null.
std::unique_ptr<ProtoMessage> NewMessage(int32_t id) {
  // Case labels must differ, so two constants that were given the same number by mistake would not
  // compile here.
  switch (id) {
    case C2SLogin: return Make<proto::C2SLogin>();
    case S2CLogin: return Make<proto::S2CLogin>();
    case C2SRegister: return Make<proto::C2SRegister>();
    case S2CRegister: return Make<proto::S2CRegister>();
    case C2SGetCode: return Make<proto::C2SGetCode>();
    case S2CGetCode: return Make<proto::S2CGetCode>();
    // For this pair the class name cannot be derived from the id's name, so a table generated from
    // names alone would miss it.
    case C2SChangePassword: return Make<proto::C2SUpdatePassword>();
    case S2CChangePassword: return Make<proto::S2CUpdatePassword>();
    // Having no class here does not mean that an id is unused: TcpClient sends its heartbeat under
    // C2SSystem with a field-less message of its own.
    case S2CSystem: return Make<proto::S2CSystem>();
    case S2CPlayerInfo: return Make<proto::S2CPlayerInfo>();
    case S2CTowerInfo: return Make<proto::S2CTowerInfo>();
    case S2CCustomInfo: return Make<proto::S2CCustomInfo>();
    case C2SRefreshTower: return Make<proto::C2SRefreshTower>();
    case S2CRefreshTower: return Make<proto::S2CRefreshTower>();
    case C2SLevelupTower: return Make<proto::C2SLevelupTower>();
    case S2CLevelupTower: return Make<proto::S2CLevelupTower>();
    case C2SRefreshBuilding: return Make<proto::C2SRefreshBuilding>();
    case S2CRefreshBuilding: return Make<proto::S2CRefreshBuilding>();
    case C2SLevelupBuilding: return Make<proto::C2SLevelupBuilding>();
    case S2CLevelupBuilding: return Make<proto::S2CLevelupBuilding>();
    case S2CMonsterInfo: return Make<proto::S2CMonsterInfo>();
    case C2SRefreshMonster: return Make<proto::C2SRefreshMonster>();
    case S2CRefreshMonster: return Make<proto::S2CRefreshMonster>();
    case C2STrainMonster: return Make<proto::C2STrainMonster>();
    case S2CTrainMonster: return Make<proto::S2CTrainMonster>();
    case C2SGetYield: return Make<proto::C2SGetYield>();
    case S2CGetYield: return Make<proto::S2CGetYield>();
    case C2SGetItem: return Make<proto::C2SGetItem>();
    case S2CGetItem: return Make<proto::S2CGetItem>();
    case C2SPVESettlement: return Make<proto::C2SPVESettlement>();
    case S2CPVESettlement: return Make<proto::S2CPVESettlement>();
    case C2SPVPSettlement: return Make<proto::C2SPVPSettlement>();
    case S2CPVPSettlement: return Make<proto::S2CPVPSettlement>();
    case C2SKeepEmbattle: return Make<proto::C2SKeepEmbattle>();
    case S2CKeepEmbattle: return Make<proto::S2CKeepEmbattle>();
    case C2SMatching: return Make<proto::C2SMatching>();
    case S2CMatching: return Make<proto::S2CMatching>();
    case C2SChallengedInfo: return Make<proto::C2SChallengedInfo>();
    case S2CChallengedInfo: return Make<proto::S2CChallengedInfo>();
    case C2SBuildingSpeedup: return Make<proto::C2SBuildingSpeedup>();
    case S2CBuildingSpeedup: return Make<proto::S2CBuildingSpeedup>();
    case C2STowerSpeedup: return Make<proto::C2STowerSpeedup>();
    case S2CTowerSpeedup: return Make<proto::S2CTowerSpeedup>();
    case C2SMonsterSpeedup: return Make<proto::C2SMonsterSpeedup>();
    case S2CMonsterSpeedup: return Make<proto::S2CMonsterSpeedup>();
    case S2CChapterRewardInfo: return Make<proto::S2CChapterRewardInfo>();
    case C2SGetChapterReward: return Make<proto::C2SGetChapterReward>();
    case S2CGetChapterReward: return Make<proto::S2CGetChapterReward>();
    case C2SGetDiamond: return Make<proto::C2SGetDiamond>();
    case S2CGetDiamond: return Make<proto::S2CGetDiamond>();
    case C2SBuyItem: return Make<proto::C2SBuyItem>();
    case S2CBuyItem: return Make<proto::S2CBuyItem>();
    case C2SGuideStep: return Make<proto::C2SGuideStep>();
    case S2CGuideStep: return Make<proto::S2CGuideStep>();
    case C2SMonsterTowerGuide: return Make<proto::C2SMonsterTowerGuide>();
    case S2CMonsterTowerGuide: return Make<proto::S2CMonsterTowerGuide>();
    case C2SPVPGuide: return Make<proto::C2SPVPGuide>();
    case S2CPVPGuide: return Make<proto::S2CPVPGuide>();
    // Ids read from the network can be any number, so a caller has to test for null before it uses
    // the result.
    default: return nullptr;
  }
}

}  // namespace ProtoID
