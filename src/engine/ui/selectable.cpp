/*
 * Reduces a control's pointer, selection and interactable flags to one state and tints a graphic
 * to match. Event handlers flip a flag and call UpdateVisual, which returns early if that state is
 * already shown. Update repeats the check and then advances the fade. Button sends both clicks and
 * submits through Press.
 */
#include "engine/ui/selectable.h"

#include "engine/core/node.h"
#include "engine/time/clock.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/json_fields.h"

namespace engine::ui {
namespace {
const char* const kTransitionNames[] = {"None", "ColorTint"};
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A control switched off here gives up the selection; one blocked by a canvas group does not
  // pass through this method.
  if (!on && EventSystem::Selected() == GetNode()) EventSystem::SetSelected(nullptr);
  UpdateVisual(false);
}

bool Selectable::IsInteractable() const { return interactable_ && GroupsAllowInteraction(GetNode()); }

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  // The state may be unchanged while its colour is not, so the record of what is shown is dropped.
  shown_valid_ = false;
  UpdateVisual(true);
}

Graphic* Selectable::TargetGraphic() const {
  // An explicitly set target comes before the node's own graphic; the result can be null.
  if (Graphic* g = target_.Get()) return g;
  return GetNode() ? GetNode()->GetComponent<Graphic>() : nullptr;
}

Selectable::State Selectable::CurrentState() const {
  // The order is the priority. A press dragged outside stops showing as pressed and shows again on
  // return, and a selected control does not show hovering.
  if (!IsInteractable()) return State::Disabled;
  if (pointer_down_ && pointer_inside_) return State::Pressed;
  if (has_selection_) return State::Selected;
  if (pointer_inside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::UpdateVisual(bool instant) {
  State st = CurrentState();
  // Without this exit the call from Update would restart the fade every frame.
  if (shown_valid_ && st == shown_ && !instant) return;
  shown_ = st;
  shown_valid_ = true;
  Graphic* g = TargetGraphic();
  if (!g || transition_ != Transition::ColorTint) return;
  Color c = colors_.normal;
  switch (st) {
    case State::Highlighted: c = colors_.highlighted; break;
    case State::Pressed: c = colors_.pressed; break;
    case State::Selected: c = colors_.selected; break;
    case State::Disabled: c = colors_.disabled; break;
    default: break;
  }
  c = c * colors_.color_multiplier;
  // Only alpha is capped at 1; a multiplier above 1 may push the other channels higher.
  c.a = std::min(1.0f, c.a);
  g->CrossFadeColor(c, instant ? 0 : colors_.fade_duration);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) EventSystem::SetSelected(GetNode());
  // Recorded even when not interactable, so a control enabled while held down shows as pressed.
  pointer_down_ = true;
  UpdateVisual(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
  pointer_down_ = false;
  UpdateVisual(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointer_inside_ = true;
  UpdateVisual(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointer_inside_ = false;
  UpdateVisual(false);
}
void Selectable::OnSelect(BaseEventData&) {
  has_selection_ = true;
  UpdateVisual(false);
}
void Selectable::OnDeselect(BaseEventData&) {
  has_selection_ = false;
  UpdateVisual(false);
}

void Selectable::Awake() { UpdateVisual(true); }
void Selectable::OnEnable() {
  shown_valid_ = false;
  UpdateVisual(true);
}
void Selectable::OnDisable() {
  // Cleared so that a control enabled again later does not start out hovered, pressed or selected.
  pointer_inside_ = pointer_down_ = has_selection_ = false;
  shown_valid_ = false;
  if (Graphic* g = TargetGraphic(); g && transition_ == Transition::ColorTint)
    g->CrossFadeColor(colors_.normal * colors_.color_multiplier, 0);
}

void Selectable::Update() {
  // A state the game changed (interactable, canvas groups) shows without an event.
  UpdateVisual(false);
  // Unscaled time lets fades run on while game time is slowed or paused. Stepping after the check
  // starts a new fade in the same frame.
  if (Graphic* g = TargetGraphic()) g->StepTint(Time::UnscaledDeltaTime());
}

// Only stores values: new colours appear at the next change of state or forced refresh, such as
// the one in OnEnable.
void Selectable::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "interactable", interactable_);
  fields::GetEnum(j, "transition", transition_, kTransitionNames);
  if (j.is_object() && j.contains("colors") && j["colors"].is_object()) {
    const auto& c = j["colors"];
    fields::Get(c, "normalColor", colors_.normal);
    fields::Get(c, "highlightedColor", colors_.highlighted);
    fields::Get(c, "pressedColor", colors_.pressed);
    fields::Get(c, "selectedColor", colors_.selected);
    fields::Get(c, "disabledColor", colors_.disabled);
    fields::Get(c, "colorMultiplier", colors_.color_multiplier);
    fields::Get(c, "fadeDuration", colors_.fade_duration);
  }
}

void Selectable::AfterClone(const CloneMap& map) { Remap(target_, map); }

void Button::Press() {
  // The check sits here so that direct calls obey it as well; a blocked press does nothing.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace engine::ui
