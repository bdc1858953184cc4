/*
 * Fits node rectangles to their parent; stretching adds a missing rectangle, while resetting
 * leaves a node without one unchanged.
 */
#include "framework/ui/ui_layout.h"

#include "engine/ui/rect_transform.h"

void StretchToParent(engine::Node& node) {
  auto* rt = engine::ui::RectTransform::Of(&node);
  if (!rt) rt = node.AddComponent<engine::ui::RectTransform>();
  rt->StretchToFill();
}

void ResetRectOffsets(engine::Node& node) {
  if (auto* rt = engine::ui::RectTransform::Of(&node)) {
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
  }
}
