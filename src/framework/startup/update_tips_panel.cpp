/*
 * Wires the update prompt to its child nodes: Awake finds the text and the button, and a click
 * travels through OnOkButton to the static event that DetectionVersion subscribes to. Missing
 * children are logged and tolerated.
 */
#include "framework/startup/update_tips_panel.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "framework/ui/button_effect.h"

void UpdateTipsPanel::Awake() {
  node().SetLocalPosition({0, 0, 0});
  engine::Node* text = node().FindChild("Text");
  message = text ? text->GetComponent<engine::ui::Text>() : nullptr;
  engine::Node* ok = node().FindChild("OkButton");
  ButtonEffect* button = ok ? ok->GetComponent<ButtonEffect>() : nullptr;
  if (ok && !button) button = ok->AddComponent<ButtonEffect>();
  if (button) {
    // With the effect flag set, ButtonEffect runs this action after its lock delay, not at the
    // click itself.
    button->AddListener([this] { OnOkButton(); }, true);
  } else {
    engine::log::Error("UpdatePanel has no OkButton");
  }
  if (!message) engine::log::Error("UpdatePanel has no Text");
  // Drawn below its siblings: the loading bar stays visible over it.
  node().SetAsFirstSibling();
}

void UpdateTipsPanel::OnOkButton() {
  if (!EventOkClick.Empty()) EventOkClick.Raise();
}

void UpdateTipsPanel::SetMessage(const std::string& text) {
  if (message) message->SetText(text);
}
