#include "framework/ui/ui_panel_behaviour.h"

engine::Routine UIPanelBehaviour::OnStart() { co_return; }

engine::Routine UIPanelBehaviour::Show(PanelArgs args) {
  OnShow(args);
  co_return;
}

engine::Routine UIPanelBehaviour::Close(bool, bool) { co_return; }

void UIPanelBehaviour::Awake() {
  t = GetNode();
  OnAwake();
  OnRegEvent();
}

void UIPanelBehaviour::OnEnable() { OnBeginEnable(); }

void UIPanelBehaviour::Start() {
  // The first step runs inside StartRoutine, so a routine that never waits is over here.
  StartRoutine(OnStart());
}

void UIPanelBehaviour::Update() { OnUpdate(); }

void UIPanelBehaviour::OnDisable() { OnBeginDisable(); }

void UIPanelBehaviour::OnDestroy() {
  OnUnregEvent();
  OnBeginDestroy();
}
