/*
 * Runs a clock that each server time event sets anew and a repeating tick advances in between.
 */
#include "player/server_time.h"

#include "player/player_system.h"

void ServerTime::Awake() {
  DateTime = ::DateTime::UnixEpoch();
  PlayerSystem::EventRefreshServerTime.Subscribe(this, [this](int64_t t) { PlayerSystem_EventRefreshServerTime(t); });
}

void ServerTime::Start() { RestartTicks(); }

// The event outlives this component and its handler captures `this`, so the subscription must end
// here.
void ServerTime::OnDestroy() { PlayerSystem::EventRefreshServerTime.UnsubscribeOwner(this); }

void ServerTime::PlayerSystem_EventRefreshServerTime(int64_t timeStamp) {
  DateTime = ::DateTime::FromUnixMilliseconds(timeStamp);
  // The tick phase follows the latest server time.
  RestartTicks();
}

void ServerTime::RefreshTime() { DateTime = DateTime.AddMilliseconds(kTickMilliseconds); }

void ServerTime::RestartTicks() {
  // Drops the earlier repeat first, so two never advance the clock together.
  CancelInvoke(kTickName);
  InvokeRepeating(kTickName, 0, kTickSeconds, [this] { RefreshTime(); });
}
