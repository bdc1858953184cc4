#pragma once
// The explosion of a bombed tower: an effect that restarts when the object is shown again.
// Pooled ("Bomb"); it goes back to its pool once the effect has played.
#include "framework/content/pool/object_pool.h"
#include "framework/ui/ui_panel_behaviour.h"

class Bomb : public engine::Cloneable<Bomb, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init();

  // How long the explosion plays before the object goes back.
  static constexpr float kPlaySeconds = 0.6f;
  static constexpr const char* kRestoreOperation = "RestoreBomb";
};
