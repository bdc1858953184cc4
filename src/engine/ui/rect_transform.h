#pragma once
#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

// A rectangle in a node's local space: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// The rectangle of a UI node, placed in its parent's rectangle by anchors
// (fractions of the parent, min and max), a pivot (fraction of its own
// rectangle), a size delta (size beyond the anchors' span) and an anchored
// position (pivot relative to the anchor point). UI space has y up, and the
// world space of the UI is screen pixels (origin bottom-left), so world
// corners are screen points.
//
// The node's local position stays the one truth the rest of the engine
// moves: setting it (a tween, "local position zero") moves the anchored
// position with it, and a parent that changes size keeps the anchored
// position, as UI users expect.
class RectTransform : public Cloneable<RectTransform> {
 public:
  Vec2 AnchorMin() const { return anchor_min_; }
  Vec2 AnchorMax() const { return anchor_max_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 SizeDelta() const { return size_delta_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  // Changes the pivot; the rectangle moves around the new pivot like UI users expect.
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);

  Vec2 AnchoredPosition();
  void SetAnchoredPosition(Vec2 v);
  // The lower-left / upper-right corner relative to the lower-left / upper-right anchor.
  Vec2 OffsetMin();
  Vec2 OffsetMax();
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // In the node's own local space.
  Rect GetRect() const;
  Vec2 Size() const { return GetRect().Size(); }
  // Sets the size along one axis (0 x, 1 y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Anchors 0..1, offsets 0: the rectangle covers its parent.
  void StretchToFill();

  // Bottom-left, top-left, top-right, bottom-right, in world (screen) space.
  std::array<Vec2, 4> GetWorldCorners() const;
  std::array<Vec2, 4> GetLocalCorners() const;

  // The rectangle of the parent (a zero rectangle when the parent has none).
  Rect ParentRect() const;
  // Re-derives the local position from the anchored position against the
  // parent's current rectangle (the layout pass does this every frame).
  void ApplyLayout();
  // The same against `parent`, the parent's rectangle as ParentRect gives it: the layout pass
  // hands it down instead of working it out again from the root for every node.
  void ApplyLayout(const Rect& parent);
  // The rectangle GetRect gives when the parent's is `parent`.
  Rect RectIn(const Rect& parent) const;

  void ReadFields(const nlohmann::json& fields) override;

  // The rectangle of any node, or null when it has none.
  static RectTransform* Of(const Node* node);

 private:
  void Sync();
  void Write(const Rect& parent);
  Vec2 AnchorReference(const Rect& parent) const;

  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 size_delta_{100, 100};
  Vec2 anchored_{0, 0};
  // What the last write put into the node and against which parent.
  std::optional<Vec2> written_;
  Rect written_parent_;
};

// Screen-point helpers (screen pixels, y up).
namespace RectTransformUtility {
// The screen point in `rt`'s local space; false when the node is degenerate.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2* local);
bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen);
Vec2 WorldToScreenPoint(Vec3 world);
}  // namespace RectTransformUtility

}  // namespace engine::ui
