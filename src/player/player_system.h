#pragma once
// The player hub. So far: the start-up flag, the registration point of the reply handlers and
// the server-time event that the transport raises for every reply record.
#include <cstdint>

#include "engine/core/event.h"

class PlayerSystem {
 public:
  // Set once the content update's last step has run; a return to the start scene reads it.
  static inline bool IsLoadAssetBundles = false;

  // The transport's start calls it once; the reply handlers register here with
  // HttpGameNetwork::Register when the player state is built.
  static void Init() {}

  // The server's clock of each reply record (ms since 1970, 0 when the record has none),
  // raised before the record's handler runs.
  static inline engine::Event<int64_t> EventRefreshServerTime;
  static void OnRefreshServerTime(int64_t timeStamp) { EventRefreshServerTime.Raise(timeStamp); }
};
