/*
 * Turns the engine's pointer, selection and drag interface calls into events that other code can
 * subscribe to without writing a handler class. A subscriber gets the listener through Get and
 * adds its callback to a slot; the matching override then raises that slot with the listener's own
 * node. The event data is dropped on the way, so a callback learns which node was hit but not the
 * pointer details.
 */
#pragma once
// Forwards a node's raw pointer notifications to callbacks that receive the node.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/events.h"

class EventTriggerListener : public engine::Component,
                             public engine::ui::IPointerClickHandler,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerEnterHandler,
                             public engine::ui::IPointerExitHandler,
                             public engine::ui::IPointerUpHandler,
                             public engine::ui::ISelectHandler,
                             public engine::ui::IUpdateSelectedHandler,
                             public engine::ui::IDragHandler,
                             public engine::ui::IEndDragHandler {
 public:
  // Several handlers may share a slot; subscribe with an owner to remove them by it.
  using VoidDelegate = engine::Event<engine::Node*>;

  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onDrag, onEndDrag;

  // The node's listener, attached on first use.
  static EventTriggerListener* Get(engine::Node* node);

  // The overrides keep no state between notifications, so a subscriber that needs a down matched
  // with its up or exit must track that itself.
  void OnPointerClick(engine::ui::PointerEventData&) override { onClick.Raise(GetNode()); }
  void OnPointerDown(engine::ui::PointerEventData&) override { onDown.Raise(GetNode()); }
  void OnPointerEnter(engine::ui::PointerEventData&) override { onEnter.Raise(GetNode()); }
  void OnPointerExit(engine::ui::PointerEventData&) override { onExit.Raise(GetNode()); }
  void OnPointerUp(engine::ui::PointerEventData&) override { onUp.Raise(GetNode()); }
  void OnSelect(engine::ui::BaseEventData&) override { onSelect.Raise(GetNode()); }
  void OnUpdateSelected(engine::ui::BaseEventData&) override { onUpdateSelect.Raise(GetNode()); }
  void OnDrag(engine::ui::PointerEventData&) override { onDrag.Raise(GetNode()); }
  void OnEndDrag(engine::ui::PointerEventData&) override { onEndDrag.Raise(GetNode()); }
};
