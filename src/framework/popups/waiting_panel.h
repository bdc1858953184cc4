#pragma once
// The request blocker: a full-screen panel that keeps the screens below it from input while a
// request is in flight. Its spinner stays hidden.
#include "framework/ui/ui_panel_behaviour.h"

class WaitingPanel : public UIPanelBehaviour {
 public:
  engine::Node* waiting = nullptr;
  float angle = 0;
  float time = 0;
  float speed = 50;  // degrees per second

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
};
