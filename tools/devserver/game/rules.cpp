/*
 * Routes a request id to the function that answers it and tells the caller whether a session must
 * be found first. Login, register, 5 and 7 are the four that need none. No state is kept, so the
 * answer depends on the id alone.
 */
#include "game/rules.h"

#include "game/messages.h"

namespace devserver {

Rule FindRule(int protoId) {
  switch (protoId) {
    case id::kLogin: return {false, &Login};
    case id::kRegister: return {false, &Register};
    case 5: return {false, &GetCode};
    case 7: return {false, &UpdatePassword};
    case id::kChallengedInfoRequest: return {true, &ChallengedInfoRequest};
    case 17: return {true, &RefreshTower};
    case 19: return {true, &LevelupTower};
    case 47: return {true, &TowerSpeedup};
    case 21: return {true, &RefreshBuilding};
    case 23: return {true, &LevelupBuilding};
    case 45: return {true, &BuildingSpeedup};
    case 27: return {true, &RefreshMonster};
    case 29: return {true, &TrainMonster};
    case 49: return {true, &MonsterSpeedup};
    case 31: return {true, &GetYield};
    case 33: return {true, &GetItem};
    case 53: return {true, &GetChapterReward};
    case 55: return {true, &GetDiamond};
    case 57: return {true, &BuyItem};
    case 35: return {true, &PveSettlement};
    case 39: return {true, &KeepEmbattle};
    case 41: return {true, &Matching};
    case 37: return {true, &PvpSettlement};
    case 59: return {true, &GuideStep};
    case 61: return {true, &MonsterTowerGuide};
    case 63: return {true, &PvpGuide};
    // An id without a case still demands a session and carries a null run, so the caller must test
    // run before calling it.
    default: return {true, nullptr};
  }
}

}  // namespace devserver
