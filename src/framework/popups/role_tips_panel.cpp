/*
 * Wires OKButton once at waking, so that a click deactivates the panel's node; a missing button is
 * only logged.
 */
#include "framework/popups/role_tips_panel.h"

#include "engine/log/log.h"
#include "engine/ui/selectable.h"

void RoleTipsPanel::OnAwake() {
  engine::Node* ok = t->Find("OKButton");
  auto* button = ok ? ok->GetComponent<engine::ui::Button>() : nullptr;
  if (!button) {
    engine::log::Error("RoleTipsPanel: no OKButton");
    return;
  }
  button->onClick.AddListener([this] { OnOKClick(); });
}

void RoleTipsPanel::OnOKClick() { GetNode()->SetActive(false); }
