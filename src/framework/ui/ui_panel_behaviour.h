#pragma once
// Base of every screen, list row, battle object and factory: ten overridable hooks driven by
// the engine's lifecycle, plus the routine through which the panel manager shows a panel.
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/time/routine.h"
#include "framework/ui/panel_args.h"

class UIPanelBehaviour : public engine::Component {
 public:
  UIPanelBehaviour() = default;
  UIPanelBehaviour(const UIPanelBehaviour&) = default;

  // The component's own node, taken when it wakes.
  engine::Node* t = nullptr;

  virtual void OnAwake() {}
  virtual void OnUpdate() {}
  // Runs when the component first starts; the base routine ends at once.
  virtual engine::Routine OnStart();
  virtual void OnBeginEnable() {}
  virtual void OnBeginDisable() {}
  virtual void OnBeginDestroy() {}
  virtual void OnShow(const PanelArgs& args) {}
  // Nothing calls it: closing a panel only hides it.
  virtual void OnClose() {}
  virtual void OnRegEvent() {}
  virtual void OnUnregEvent() {}

  // The manager's show: calls OnShow in its single step.
  engine::Routine Show(PanelArgs args);
  // Ends at once and does nothing.
  engine::Routine Close(bool bPlaySound, bool bDelay);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
};
