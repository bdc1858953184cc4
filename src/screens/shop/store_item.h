#pragma once
// A row of up to four child slots; no screen shows it.
#include <array>

#include "engine/core/node.h"
#include "framework/ui/ui_panel_behaviour.h"

class StoreItem : public UIPanelBehaviour {
 public:
  std::array<engine::Node*, 4> items{};

  void OnAwake() override;
};
