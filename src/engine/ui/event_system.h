#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/events.h"

namespace engine {
class Engine;
}

namespace engine::ui {

// Turns the pointer into UI events once per frame (the UI event phase):
// raycast at the pointer, then enter / exit, down, drag (begin, drag, end,
// drop), up, click, scroll and update-selected, each sent to the nearest
// handler of the hit node or its ancestors, as UI users expect. A press
// selects the pressed selectable; a press elsewhere clears the selection.
class EventSystem {
 public:
  // Every graphic under the point that catches the pointer, top-most first.
  static std::vector<RaycastResult> RaycastAll(Vec2 screen);
  // The same at the current pointer position.
  static std::vector<RaycastResult> RaycastAllAtPointer();
  static bool IsPointerOverUI();

  static Node* Selected();
  // Sends deselect to the old and select to the new selection.
  static void SetSelected(Node* node);
  // The pointer data of the last processed frame.
  static PointerEventData& Pointer();

  // Pixels the pointer moves after a press before a drag begins.
  static float DragThreshold();
  static void SetDragThreshold(float pixels);

  // One frame: layout, then the pointer's events.
  static void Process();
  // Forgets the pointer and selection state.
  static void Reset();

  static void Install(Engine& engine);
  static void Uninstall(Engine& engine);
};

}  // namespace engine::ui
