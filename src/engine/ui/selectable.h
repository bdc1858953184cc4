#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/color.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// An event a widget raises. Copies of a widget (template instances) start
// with no listeners, so a listener never fires for another copy.
template <class... Args>
class UIEvent : public Event<Args...> {
 public:
  UIEvent() = default;
  UIEvent(const UIEvent&) : Event<Args...>() {}
  UIEvent& operator=(const UIEvent&) { return *this; }
  typename Event<Args...>::Id AddListener(typename Event<Args...>::Handler h) {
    return this->Subscribe(std::move(h));
  }
  void RemoveListener(typename Event<Args...>::Id id) { this->Unsubscribe(id); }
  void RemoveAllListeners() { this->Clear(); }
  void Invoke(Args... args) { this->Raise(args...); }
};

// Points a reference copied from a template at the instance's copy.
template <class T>
void Remap(Ref<T>& ref, const CloneMap& map) {
  if (T* old = ref.Get())
    if (auto* c = map.MapAs(old)) ref = c;
}

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float color_multiplier = 1;
  float fade_duration = 0.1f;
};

// Base of the interactive widgets: interactable flag and the colour tint of
// its target graphic by state (normal, highlighted, pressed, selected,
// disabled). Pointer handlers are virtual, so a derived button can add to
// them (call the base first).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable and allowed by the canvas groups above it.
  bool IsInteractable() const;
  const ColorBlock& Colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  Transition GetTransition() const { return transition_; }
  void SetTransition(Transition t) { transition_ = t; }
  // The tinted graphic; the graphic on the same node by default.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g) { target_ = g; }
  State CurrentState() const;
  bool IsPointerInside() const { return pointer_inside_; }
  bool IsPointerDown() const { return pointer_down_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

  void ReadFields(const nlohmann::json& j) override;
  void AfterClone(const CloneMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void UpdateVisual(bool instant);

  bool interactable_ = true;
  ColorBlock colors_;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> target_;
  bool pointer_inside_ = false, pointer_down_ = false, has_selection_ = false;
  State shown_ = State::Normal;
  bool shown_valid_ = false;
};

// Clicked by a pointer press and release on it (or a submit event).
class Button : public Cloneable<Button, Selectable>, public IPointerClickHandler, public ISubmitHandler {
 public:
  UIEvent<> onClick;

  // What a click does: raises onClick when active and interactable.
  virtual void Press();
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};

}  // namespace engine::ui
