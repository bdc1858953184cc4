/*
 * Runs the UI's pointer handling once per frame over a single shared state that remembers the
 * hovered, pressed, dragged and selected nodes between frames. Each frame lays out the UI,
 * raycasts at the pointer, and then sends events in a fixed order: exit and enter, press, drag,
 * release, scroll, update-selected. The press step stores which nodes will take the later up,
 * click and drag events, and the release step uses and clears them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/pointer.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::ui {
namespace {

struct State {
  PointerEventData pointer;
  Ref<Node> selected;
  float drag_threshold = 10;
};

// The address of this one object is also the key under which the frame system is added and
// removed.
State& S() {
  static State s;
  return s;
}

bool InClip(const CanvasItem& it, Vec2 screen) {
  if (!it.clip) return true;
  // Clip rectangles count y downwards and the pointer counts it upwards: on a 720 pixel high
  // screen, pointer y 100 is tested as 620. Points on the edge are inside.
  render::PointF p{screen.x, Screen::Height() - screen.y};
  const auto& c = *it.clip;
  return p.x >= c.x && p.x <= c.Right() && p.y >= c.y && p.y <= c.Bottom();
}

// Finds the nearest node that is an ancestor of both, where a node counts as its own ancestor.
// Null when the two share no tree.
Node* CommonRoot(Node* a, Node* b) {
  for (Node* x = a; x; x = x->Parent())
    for (Node* y = b; y; y = y->Parent())
      if (x == y) return x;
  return nullptr;
}

// Sends exits from the old node up to the common ancestor, then enters from the new node up to it.
// Moving between two buttons in one panel exits the first and enters the second, while the panel
// hears nothing. Moving from a child to its parent only sends the child's exit, because the parent
// was already entered.
void ExitAndEnter(PointerEventData& d, Node* target) {
  Node* old = d.pointer_enter.Get();
  if (!target || !old) {
    // Leaving everything exits the nodes in the reverse of the order they were entered.
    for (auto it = d.hovered.rbegin(); it != d.hovered.rend(); ++it)
      ExecuteEvents::Execute<IPointerExitHandler>(it->Get(), d, &IPointerExitHandler::OnPointerExit);
    d.hovered.clear();
    d.pointer_enter = nullptr;
    if (!target) return;
  }
  if (old == target && old) return;
  Node* root = CommonRoot(d.pointer_enter.Get(), target);
  for (Node* t = d.pointer_enter.Get(); t && t != root; t = t->Parent()) {
    ExecuteEvents::Execute<IPointerExitHandler>(t, d, &IPointerExitHandler::OnPointerExit);
    std::erase_if(d.hovered, [&](const Ref<Node>& r) { return r.Get() == t || !r; });
  }
  d.pointer_enter = target;
  // The chain is gathered before any handler runs, so a handler that moves nodes in the tree
  // doesn't change who is entered.
  std::vector<Node*> chain;
  for (Node* t = target; t && t != root; t = t->Parent()) chain.push_back(t);
  for (Node* t : chain) {
    ExecuteEvents::Execute<IPointerEnterHandler>(t, d, &IPointerEnterHandler::OnPointerEnter);
    d.hovered.push_back(t);
  }
}

}  // namespace

namespace ExecuteEvents {
void LogHandlerFailure(const char* what) { log::Error(std::string("UI event handler failed: ") + what); }

// Maps the kind to its handler interface. Select, deselect, update-selected and submit handlers
// receive the pointer data as its base type.
bool Send(Node* node, Kind kind, PointerEventData& d) {
  switch (kind) {
    case Kind::PointerEnter: return Execute<IPointerEnterHandler>(node, d, &IPointerEnterHandler::OnPointerEnter);
    case Kind::PointerExit: return Execute<IPointerExitHandler>(node, d, &IPointerExitHandler::OnPointerExit);
    case Kind::PointerDown: return Execute<IPointerDownHandler>(node, d, &IPointerDownHandler::OnPointerDown);
    case Kind::PointerUp: return Execute<IPointerUpHandler>(node, d, &IPointerUpHandler::OnPointerUp);
    case Kind::PointerClick: return Execute<IPointerClickHandler>(node, d, &IPointerClickHandler::OnPointerClick);
    case Kind::BeginDrag: return Execute<IBeginDragHandler>(node, d, &IBeginDragHandler::OnBeginDrag);
    case Kind::Drag: return Execute<IDragHandler>(node, d, &IDragHandler::OnDrag);
    case Kind::EndDrag: return Execute<IEndDragHandler>(node, d, &IEndDragHandler::OnEndDrag);
    case Kind::Drop: return Execute<IDropHandler>(node, d, &IDropHandler::OnDrop);
    case Kind::Scroll: return Execute<IScrollHandler>(node, d, &IScrollHandler::OnScroll);
    case Kind::Select: return Execute<ISelectHandler>(node, d, &ISelectHandler::OnSelect);
    case Kind::Deselect: return Execute<IDeselectHandler>(node, d, &IDeselectHandler::OnDeselect);
    case Kind::UpdateSelected:
      return Execute<IUpdateSelectedHandler>(node, d, &IUpdateSelectedHandler::OnUpdateSelected);
    case Kind::Submit: return Execute<ISubmitHandler>(node, d, &ISubmitHandler::OnSubmit);
  }
  return false;
}
}  // namespace ExecuteEvents

// Canvases and their items come in drawing order, so both are walked backwards to put the top-most
// hit first. Visibility isn't tested, which lets a hidden mask graphic still catch the pointer.
std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<RaycastResult> out;
  auto canvases = Canvas::Active();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    auto items = CollectGraphics(**c);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      Graphic* g = it->graphic;
      if (!g->RaycastTarget() || !it->blocks_raycasts || !InClip(*it, screen)) continue;
      if (!g->Raycast(screen)) continue;
      out.push_back({g->GetNode(), g, (*c)->SortingOrder(), it->depth, screen});
    }
  }
  return out;
}

std::vector<RaycastResult> EventSystem::RaycastAllAtPointer() {
  return RaycastAll(input::Pointer::Position());
}

bool EventSystem::IsPointerOverUI() { return !RaycastAllAtPointer().empty(); }

Node* EventSystem::Selected() { return S().selected.Get(); }

void EventSystem::SetSelected(Node* node) {
  State& s = S();
  if (s.selected.Get() == node) return;
  BaseEventData d;
  // The old node hears of it before the change, so Selected() still returns it inside OnDeselect;
  // inside OnSelect it returns the new one.
  if (Node* old = s.selected.Get()) ExecuteEvents::Execute<IDeselectHandler>(old, d, &IDeselectHandler::OnDeselect);
  s.selected = node;
  if (node) ExecuteEvents::Execute<ISelectHandler>(node, d, &ISelectHandler::OnSelect);
}

PointerEventData& EventSystem::Pointer() { return S().pointer; }
float EventSystem::DragThreshold() { return S().drag_threshold; }
void EventSystem::SetDragThreshold(float px) { S().drag_threshold = std::max(0.0f, px); }

// Drops the state silently: no exit, up or deselect events are sent.
void EventSystem::Reset() {
  S().pointer = PointerEventData{};
  S().selected = nullptr;
}

void EventSystem::Process() {
  // Layout comes first so that the raycast tests this frame's rectangles.
  RunLayout();
  State& s = S();
  PointerEventData& d = s.pointer;
  // Cleared once per frame, not per event, so a handler's Use() stays visible to the pointer
  // events that follow in the frame.
  d.used = false;
  Vec2 pos = input::Pointer::Position();
  d.delta = pos - d.position;
  d.position = pos;
  auto hits = RaycastAll(pos);
  d.pointer_current_raycast = hits.empty() ? RaycastResult{} : hits.front();
  Node* current = d.pointer_current_raycast.node;

  ExitAndEnter(d, current);

  if (input::Pointer::Pressed()) {
    d.eligible_for_click = true;
    // The jump to the press position is not reported as movement to the press handlers.
    d.delta = {};
    d.dragging = false;
    d.use_drag_threshold = true;
    d.press_position = pos;
    d.pointer_press_raycast = d.pointer_current_raycast;
    // Pressing somewhere else drops the selection.
    Node* select_target = ExecuteEvents::GetEventHandler<ISelectHandler>(current);
    // Keeps the selection when the press lands on the selected node or on a child whose nearest
    // select handler it is. Nothing is selected at this point, only cleared.
    if (select_target != s.selected.Get()) SetSelected(nullptr);
    Node* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, d, &IPointerDownHandler::OnPointerDown);
    Node* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // A node that handles clicks but not presses still counts as pressed, so it gets the
    // pointer-up.
    if (!pressed) pressed = click;
    d.pointer_press = pressed;
    d.raw_pointer_press = current;
    d.pointer_click = click;
    d.pointer_drag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
    // Sent at the press, before any movement, so the handler can clear use_drag_threshold and have
    // the drag begin without waiting.
    if (Node* drag = d.pointer_drag.Get())
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }

  // The release frame is left out, so a drag neither begins nor moves in it.
  if (Node* drag = d.pointer_drag.Get(); drag && input::Pointer::Held() && !input::Pointer::Released()) {
    Vec2 moved = pos - d.press_position;
    // The distance is measured from the press position, not from the last frame: with a threshold
    // of 10, a total move of (6, 8) has length 10 and begins the drag.
    if (!d.dragging && (!d.use_drag_threshold || moved.Length() >= s.drag_threshold)) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
      d.dragging = true;
    }
    if (d.dragging) {
      // A drag cancels the press and the click of whatever else was pressed.
      if (Node* p = d.pointer_press.Get(); p && p != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(p, d, &IPointerUpHandler::OnPointerUp);
        d.eligible_for_click = false;
        d.pointer_press = nullptr;
        d.raw_pointer_press = nullptr;
      }
      ExecuteEvents::Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
    }
  }

  if (input::Pointer::Released()) {
    if (Node* p = d.pointer_press.Get()) ExecuteEvents::Execute<IPointerUpHandler>(p, d, &IPointerUpHandler::OnPointerUp);
    Node* up_click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    Node* click = d.pointer_click.Get();
    // The click needs the same click handler under the pointer at press and at release. It takes
    // precedence over a drop, so a dragged node released over itself may be clicked instead.
    if (click && click == up_click && d.eligible_for_click) {
      ++d.click_count;
      ExecuteEvents::Execute<IPointerClickHandler>(click, d, &IPointerClickHandler::OnPointerClick);
    } else if (d.pointer_drag && d.dragging) {
      ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, d, &IDropHandler::OnDrop);
    }
    d.eligible_for_click = false;
    d.pointer_press = nullptr;
    d.raw_pointer_press = nullptr;
    d.pointer_click = nullptr;
    // End-drag follows the drop, and dragging is cleared last, so both handlers still see the drag
    // as running.
    if (Node* drag = d.pointer_drag.Get(); drag && d.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointer_drag = nullptr;
  }

  Vec2 wheel = input::Pointer::Wheel();
  if (wheel.x != 0 || wheel.y != 0) {
    d.scroll_delta = wheel;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(current, d, &IScrollHandler::OnScroll);
    // Scroll handlers alone see a non-zero value; it doesn't carry over to later events.
    d.scroll_delta = {};
  }

  // Read again here because the handlers above may have changed the selection.
  if (Node* sel = s.selected.Get()) {
    BaseEventData bd;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, bd, &IUpdateSelectedHandler::OnUpdateSelected);
  }
}

void EventSystem::Install(Engine& engine) {
  // Removing the earlier registration first keeps a second install from processing each frame
  // twice.
  Uninstall(engine);
  Reset();
  engine.AddFrameSystem(Phase::UiEvents, &S(), [] { Process(); });
}

void EventSystem::Uninstall(Engine& engine) { engine.RemoveFrameSystems(&S()); }

}  // namespace engine::ui
