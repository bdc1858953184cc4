#pragma once
// A tip panel with one button that hides it again. Nothing in the game opens it yet.
#include "framework/ui/ui_panel_behaviour.h"

class RoleTipsPanel : public UIPanelBehaviour {
 public:
  void OnAwake() override;
  // Hides the panel (it stays made, as every panel does).
  void OnOKClick();
};
