#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

namespace engine::ui {

class Graphic;

// One hit of a UI raycast.
struct RaycastResult {
  Node* node = nullptr;
  Graphic* graphic = nullptr;
  int sorting_order = 0;
  int depth = 0;  // drawing order within the canvas
  Vec2 screen_position;
};

struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
};

// The pointer as handlers see it (screen pixels, y up).
struct PointerEventData : BaseEventData {
  Vec2 position, delta, press_position;
  Vec2 scroll_delta;
  int click_count = 0;
  double click_time = 0;
  bool eligible_for_click = false;
  bool dragging = false;
  bool use_drag_threshold = true;
  Ref<Node> pointer_enter;      // what the pointer is over (the hit's handler chain root)
  Ref<Node> pointer_press;      // the press handler of the current press
  Ref<Node> raw_pointer_press;  // the node hit when pressed
  Ref<Node> pointer_click;      // the click handler of the current press
  Ref<Node> pointer_drag;       // the drag handler of the current press
  RaycastResult pointer_current_raycast;
  RaycastResult pointer_press_raycast;
  std::vector<Ref<Node>> hovered;
};

// Handler interfaces; a component implements the ones it wants.
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler { virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct IDropHandler { virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData&) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData&) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData&) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData&) = 0; };
struct IUpdateSelectedHandler { virtual ~IUpdateSelectedHandler() = default; virtual void OnUpdateSelected(BaseEventData&) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData&) = 0; };

// Sending an event to a chosen node.
namespace ExecuteEvents {

// Components of `node` (active and enabled) that implement H.
template <class H>
std::vector<H*> Handlers(Node* node) {
  std::vector<H*> out;
  if (!node || !node->ActiveInHierarchy()) return out;
  for (const auto& c : node->Components()) {
    if (!c || !c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  }
  return out;
}

template <class H>
bool CanHandle(Node* node) {
  return !Handlers<H>(node).empty();
}

// The node itself or its nearest ancestor that handles H.
template <class H>
Node* GetEventHandler(Node* node) {
  for (Node* n = node; n; n = n->Parent())
    if (CanHandle<H>(n)) return n;
  return nullptr;
}

void LogHandlerFailure(const char* what);

// Calls `fn` on every H of `node` (not its parents); true when one handled it.
// A handler that throws is logged and the others still run.
template <class H, class D, class Data>
bool Execute(Node* node, Data& data, void (H::*fn)(D&)) {
  auto hs = Handlers<H>(node);
  for (H* h : hs) {
    try {
      (h->*fn)(data);
    } catch (...) {
      LogHandlerFailure(typeid(H).name());
    }
  }
  return !hs.empty();
}

// Execute on the first node from `node` upwards that handles H; returns it.
template <class H, class D, class Data>
Node* ExecuteHierarchy(Node* node, Data& data, void (H::*fn)(D&)) {
  Node* target = GetEventHandler<H>(node);
  if (target) Execute<H>(target, data, fn);
  return target;
}

// The events the game sends by name.
enum class Kind {
  PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
  BeginDrag, Drag, EndDrag, Drop, Scroll, Select, Deselect, UpdateSelected, Submit,
};
// Sends one event to `node` only; true when a component handled it.
bool Send(Node* node, Kind kind, PointerEventData& data);

}  // namespace ExecuteEvents

}  // namespace engine::ui
