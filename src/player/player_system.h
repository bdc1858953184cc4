#pragma once
// The player hub. Only the start-up flag lives here so far.
class PlayerSystem {
 public:
  // Set once the content update's last step has run; a return to the start scene reads it.
  static inline bool IsLoadAssetBundles = false;
};
