#pragma once
// The client's idea of the game server's time: set from the envelope of every reply record and
// ticking by itself between replies (100 ms every 0.1 s of game time). The upgrade and training
// timers read it, never the device clock. A component on the persistent "GlobelScriptObject",
// reached through Singleton<ServerTime>::Instance().
#include <cstdint>

#include "engine/core/component.h"
#include "framework/core/singleton.h"
#include "player/records/date_time.h"

class ServerTime : public engine::Component, public Singleton<ServerTime> {
 public:
  static constexpr const char* kTickName = "RefreshTime";
  static constexpr double kTickSeconds = 0.1;
  static constexpr int64_t kTickMilliseconds = 100;

  // 1970-01-01 00:00:00 until the first server time, then the last one plus the ticks since.
  ::DateTime DateTime = ::DateTime::UnixEpoch();

  // A reply record's server time (0 for a record without one): the clock takes it and the
  // tick starts again from it.
  void PlayerSystem_EventRefreshServerTime(int64_t timeStamp);
  // One tick.
  void RefreshTime();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void RestartTicks();
};
