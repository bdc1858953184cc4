/*
 * Finds the spinner node at waking and, at each showing, hides it and zeroes the counters.
 */
#include "framework/popups/waiting_panel.h"

#include "engine/log/log.h"

void WaitingPanel::OnAwake() {
  waiting = t->Find("Waiting");
  if (!waiting) engine::log::Error("WaitingPanel: no Waiting");
}

void WaitingPanel::OnShow(const PanelArgs&) {
  angle = 0;
  time = 0;
  if (waiting) waiting->SetActive(false);
}
