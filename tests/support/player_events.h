/*
 * Each hub event gets one handler that appends a fixed label to a shared list, so a test can
 * compare the order of raises with an expected sequence. The constructor subscribes with the
 * recorder's own address as owner and the destructor unsubscribes by that same address. Both work
 * from hand-written lists, which must name the same events. Raised() filters the list on reading,
 * while the list itself stays complete.
 */
#pragma once
// Records, by name and in order, every event of the player hub raised while it lives.
#include <string>
#include <vector>

#include "player/player_system.h"

namespace playertest {

// Declare it after the setup whose events should not count, and let it go before the state it
// watches is torn down. The reply fixture does this by holding it in a unique_ptr that it resets
// first in TearDown.
class EventRecorder {
 public:
  EventRecorder() {
    // Generic over the event type, since the events pass different argument lists. The name is
    // kept as a bare pointer, which is fine for the string literals below but would dangle for a
    // temporary string's buffer.
    auto on = [this](auto& event, const char* name) {
      // The empty parameter pack accepts and drops whatever the event carries, so two raises with
      // different arguments leave identical entries. A test that cares about the payload needs its
      // own subscription.
      event.Subscribe(this, [this, name](auto&&...) { names.emplace_back(name); });
    };
    // To add an event, put one line here and the matching one in the destructor. The label is the
    // member's name without its Event prefix, and expected lists in tests must spell it exactly
    // so.
    on(PlayerSystem::EventRefreshServerTime, "RefreshServerTime");
    on(PlayerSystem::EventRefreshTower, "RefreshTower");
    on(PlayerSystem::EventLevelupTower, "LevelupTower");
    on(PlayerSystem::EventRefreshMainBaseHp, "RefreshMainBaseHp");
    on(PlayerSystem::EventShakeScreen, "ShakeScreen");
    on(PlayerSystem::EventRefreshTowerItem, "RefreshTowerItem");
    on(PlayerSystem::EventShowWeight, "ShowWeight");
    on(PlayerSystem::EventLogin, "Login");
    on(PlayerSystem::EventGetCode, "GetCode");
    on(PlayerSystem::EventRegister, "Register");
    on(PlayerSystem::EventUpdatePassword, "UpdatePassword");
    on(PlayerSystem::EventPlayerInfo, "PlayerInfo");
    on(PlayerSystem::EventRefreshBuilding, "RefreshBuilding");
    on(PlayerSystem::EventRefreshTrainMonster, "RefreshTrainMonster");
    on(PlayerSystem::EventRefreshYield, "RefreshYield");
    on(PlayerSystem::EventRefreshItem, "RefreshItem");
    on(PlayerSystem::EventRefreshPVESettlement, "RefreshPVESettlement");
    on(PlayerSystem::EventRefreshPVPSettlement, "RefreshPVPSettlement");
    on(PlayerSystem::EventKeepEmbattle, "KeepEmbattle");
    on(PlayerSystem::EventMatching, "Matching");
    on(PlayerSystem::EventCloseDoor, "CloseDoor");
    on(PlayerSystem::EventOpenDoor, "OpenDoor");
    on(PlayerSystem::EventRefreshResources, "RefreshResources");
    on(PlayerSystem::EventRefreshGuideStep, "RefreshGuideStep");
    on(PlayerSystem::EventMonsterTowerGuide, "MonsterTowerGuide");
    on(PlayerSystem::EventBuildingSpeedup, "BuildingSpeedup");
    on(PlayerSystem::EventTowerSpeedup, "TowerSpeedup");
    on(PlayerSystem::EventMonsterSpeedup, "MonsterSpeedup");
    on(PlayerSystem::EventSetCustoms, "SetCustoms");
    on(PlayerSystem::EventGetChapterReward, "GetChapterReward");
    on(PlayerSystem::EventChangeCustom, "ChangeCustom");
    on(PlayerSystem::EventRefreshDiamond, "RefreshDiamond");
    on(PlayerSystem::EventRefreshShopItem, "RefreshShopItem");
    on(PlayerSystem::EventRefreshMonsterTowerGuide, "RefreshMonsterTowerGuide");
    on(PlayerSystem::EventRefreshPVPGuide, "RefreshPVPGuide");
  }
  // The events are static and outlive the recorder, and each handler holds this. An event left out
  // here would keep a handler that writes into a destroyed vector on its next raise.
  ~EventRecorder() {
    auto off = [this](auto& event) { event.UnsubscribeOwner(this); };
    off(PlayerSystem::EventRefreshServerTime);
    off(PlayerSystem::EventRefreshTower);
    off(PlayerSystem::EventLevelupTower);
    off(PlayerSystem::EventRefreshMainBaseHp);
    off(PlayerSystem::EventShakeScreen);
    off(PlayerSystem::EventRefreshTowerItem);
    off(PlayerSystem::EventShowWeight);
    off(PlayerSystem::EventLogin);
    off(PlayerSystem::EventGetCode);
    off(PlayerSystem::EventRegister);
    off(PlayerSystem::EventUpdatePassword);
    off(PlayerSystem::EventPlayerInfo);
    off(PlayerSystem::EventRefreshBuilding);
    off(PlayerSystem::EventRefreshTrainMonster);
    off(PlayerSystem::EventRefreshYield);
    off(PlayerSystem::EventRefreshItem);
    off(PlayerSystem::EventRefreshPVESettlement);
    off(PlayerSystem::EventRefreshPVPSettlement);
    off(PlayerSystem::EventKeepEmbattle);
    off(PlayerSystem::EventMatching);
    off(PlayerSystem::EventCloseDoor);
    off(PlayerSystem::EventOpenDoor);
    off(PlayerSystem::EventRefreshResources);
    off(PlayerSystem::EventRefreshGuideStep);
    off(PlayerSystem::EventMonsterTowerGuide);
    off(PlayerSystem::EventBuildingSpeedup);
    off(PlayerSystem::EventTowerSpeedup);
    off(PlayerSystem::EventMonsterSpeedup);
    off(PlayerSystem::EventSetCustoms);
    off(PlayerSystem::EventGetChapterReward);
    off(PlayerSystem::EventChangeCustom);
    off(PlayerSystem::EventRefreshDiamond);
    off(PlayerSystem::EventRefreshShopItem);
    off(PlayerSystem::EventRefreshMonsterTowerGuide);
    off(PlayerSystem::EventRefreshPVPGuide);
  }
  // A copy would hold the names but have no subscriptions, because the handlers point at the
  // original object.
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // Every event but the server time, which each record raises.
  std::vector<std::string> Raised() const {
    // Order and repeats survive the filter: RefreshServerTime, RefreshItem, RefreshItem comes back
    // as RefreshItem, RefreshItem.
    std::vector<std::string> out;
    for (const auto& n : names)
      if (n != "RefreshServerTime") out.push_back(n);
    return out;
  }

  // Public so that a test can clear it between steps, as the reply fixture does before each
  // Feed(), and can still see the server time event that Raised() hides.
  std::vector<std::string> names;
};

}  // namespace playertest
