#include "framework/popups/waiting_panel.h"

#include "framework/core/mdebug.h"

void WaitingPanel::OnAwake() {
  waiting = t->Find("Waiting");
  if (!waiting) MDebug::LogError("WaitingPanel: no Waiting");
}

void WaitingPanel::OnShow(const PanelArgs&) {
  angle = 0;
  time = 0;
  if (waiting) waiting->SetActive(false);
}
