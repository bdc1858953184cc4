/*
 * Derives a node's rectangle from its parent's and keeps the anchored position and the node's
 * local position in step. Setters call Sync to take in moves made from outside, change their
 * fields, then call Write to put the new position into the node and remember it. The remembered
 * position and parent rectangle are how Sync later tells an outside move from its own. Sizes are
 * not stored but worked out on request, and ReadFields leaves the final position to the next
 * ApplyLayout.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/node.h"
#include "engine/ui/json_fields.h"

namespace engine::ui {

RectTransform* RectTransform::Of(const Node* node) {
  return node ? node->GetComponent<RectTransform>() : nullptr;
}

// Looks at the direct parent only: a plain node in between gives a zero rectangle, even if a node
// above it has one.
Rect RectTransform::ParentRect() const {
  Node* n = GetNode();
  if (!n || !n->Parent()) return {};
  if (auto* p = Of(n->Parent())) return p->GetRect();
  return {};
}

// Recurses through ParentRect up the chain of rectangles, so the cost grows with depth.
Rect RectTransform::GetRect() const { return RectIn(ParentRect()); }

Rect RectTransform::RectIn(const Rect& pr) const {
  // In a parent 400 wide, anchors 0.25 to 0.75 span 200, and a size delta of -20 leaves 180. The
  // local origin is the pivot, so a centred pivot puts the left edge at -90.
  Vec2 size{pr.width * (anchor_max_.x - anchor_min_.x) + size_delta_.x,
            pr.height * (anchor_max_.y - anchor_min_.y) + size_delta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const Rect& p) const {
  // The reference point lies between the anchors at the pivot's fraction; when the anchors
  // coincide, the pivot drops out.
  float ax = anchor_min_.x + (anchor_max_.x - anchor_min_.x) * pivot_.x;
  float ay = anchor_min_.y + (anchor_max_.y - anchor_min_.y) * pivot_.y;
  return {p.x + p.width * ax, p.y + p.height * ay};
}

void RectTransform::Sync() {
  Node* n = GetNode();
  if (!n || !written_) return;
  Vec3 lp = n->LocalPosition();
  // The offset is taken against the parent rectangle of the last write, not the current one;
  // otherwise a parent that has since been resized would be mistaken for part of the move.
  if (lp.x != written_->x || lp.y != written_->y) {
    // Someone moved the node: its anchored position follows.
    anchored_ = Vec2(lp.x, lp.y) - AnchorReference(written_parent_);
    written_ = Vec2(lp.x, lp.y);
  }
}

void RectTransform::Write(const Rect& parent) {
  Node* n = GetNode();
  if (!n) return;
  Vec2 p = AnchorReference(parent) + anchored_;
  Vec3 lp = n->LocalPosition();
  n->SetLocalPosition({p.x, p.y, lp.z});
  written_ = p;
  written_parent_ = parent;
}

void RectTransform::ApplyLayout() {
  if (GetNode()) ApplyLayout(ParentRect());
}

void RectTransform::ApplyLayout(const Rect& parent) {
  Node* n = GetNode();
  if (!n) return;
  if (!written_) {
    // First layout: a node placed before it had a rectangle keeps its place.
    Vec3 lp = n->LocalPosition();
    // Recording the existing position as written makes Sync see no move. An anchored position that
    // is already non-zero wins over the node's place.
    if (lp.x != 0 || lp.y != 0) {
      written_ = Vec2(lp.x, lp.y);
      written_parent_ = parent;
      if (anchored_ == Vec2{}) anchored_ = Vec2(lp.x, lp.y) - AnchorReference(written_parent_);
    }
  }
  Sync();
  Write(parent);
}

Vec2 RectTransform::AnchoredPosition() {
  Sync();
  return anchored_;
}

// Like the other setters, this counts as the first write, so a later ApplyLayout no longer adopts
// the position the node had before.
void RectTransform::SetAnchoredPosition(Vec2 v) {
  Sync();
  anchored_ = v;
  Write(ParentRect());
}

void RectTransform::SetAnchorMin(Vec2 v) {
  Sync();
  anchor_min_ = v;
  Write(ParentRect());
}
void RectTransform::SetAnchorMax(Vec2 v) {
  Sync();
  anchor_max_ = v;
  Write(ParentRect());
}
// Changes both anchors with a single write, so no position is derived from a half-changed pair.
void RectTransform::SetAnchors(Vec2 mn, Vec2 mx) {
  Sync();
  anchor_min_ = mn;
  anchor_max_ = mx;
  Write(ParentRect());
}

void RectTransform::SetPivot(Vec2 v) {
  Sync();
  // Keep the rectangle where it is: move the anchored position by the pivot shift.
  Rect r = GetRect();
  // Moving the pivot from 0.5 to 1 on a width of 360 shifts it by 180. If the anchors span a 400
  // wide parent, the reference point also moves by 200, so the anchored position changes by only
  // -20.
  Vec2 shift{(v.x - pivot_.x) * r.width, (v.y - pivot_.y) * r.height};
  Vec2 before = AnchorReference(ParentRect());
  pivot_ = v;
  Vec2 after = AnchorReference(ParentRect());
  anchored_ = anchored_ + shift - (after - before);
  Write(ParentRect());
}

void RectTransform::SetSizeDelta(Vec2 v) {
  Sync();
  size_delta_ = v;
  Write(ParentRect());
}

// A centred pivot, anchored position 0 and size delta -20 give offsets of 10 and -10: an inset of
// 10 at each end.
Vec2 RectTransform::OffsetMin() {
  Sync();
  return anchored_ - Vec2(size_delta_.x * pivot_.x, size_delta_.y * pivot_.y);
}

Vec2 RectTransform::OffsetMax() {
  Sync();
  return anchored_ + Vec2(size_delta_.x * (1 - pivot_.x), size_delta_.y * (1 - pivot_.y));
}

void RectTransform::SetOffsetMin(Vec2 v) {
  // Read before anything changes, because the upper-right corner must stay fixed; the call also
  // does the Sync.
  Vec2 mx = OffsetMax();
  size_delta_ = mx - v;
  anchored_ = v + Vec2(size_delta_.x * pivot_.x, size_delta_.y * pivot_.y);
  Write(ParentRect());
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 mn = OffsetMin();
  size_delta_ = v - mn;
  anchored_ = mn + Vec2(size_delta_.x * pivot_.x, size_delta_.y * pivot_.y);
  Write(ParentRect());
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = ParentRect();
  Vec2 sd = size_delta_;
  // Removes the part the anchors already supply: size 300 across a full 400 span needs a delta of
  // -100. An axis other than 0 means y.
  if (axis == 0) sd.x = size - pr.width * (anchor_max_.x - anchor_min_.x);
  else sd.y = size - pr.height * (anchor_max_.y - anchor_min_.y);
  SetSizeDelta(sd);
}

// Fills the parent for any pivot, as the reference point sits at the same fraction of the parent
// as the pivot does of the rectangle.
void RectTransform::StretchToFill() {
  Sync();
  anchor_min_ = {0, 0};
  anchor_max_ = {1, 1};
  size_delta_ = {0, 0};
  anchored_ = {0, 0};
  Write(ParentRect());
}

std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
  Rect r = GetRect();
  return {Vec2{r.x, r.y}, Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height},
          Vec2{r.x + r.width, r.y}};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  auto c = GetLocalCorners();
  Node* n = GetNode();
  if (!n) return c;
  Affine2 m = n->WorldMatrix();
  for (auto& p : c) p = m.Apply(Vec3(p)).xy();
  return c;
}

void RectTransform::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "anchorMin", anchor_min_);
  fields::Get(j, "anchorMax", anchor_max_);
  fields::Get(j, "pivot", pivot_);
  fields::Get(j, "sizeDelta", size_delta_);
  Vec2 a;
  if (fields::Get(j, "anchoredPosition", a)) {
    anchored_ = a;
    // Forgetting the last write and zeroing the position keeps the next layout from adopting the
    // old place, which would otherwise replace an explicit anchored position of zero.
    written_.reset();
    // The node's own position is derived from it at the first layout.
    if (Node* n = GetNode()) n->SetLocalPosition({0, 0, n->LocalPosition().z});
  }
  // Read last, so it overrides the anchors, size and position given beside it. The object check is
  // needed because value() throws on other JSON types.
  if (j.is_object() && j.value("stretch", false)) {
    anchor_min_ = {0, 0};
    anchor_max_ = {1, 1};
    size_delta_ = {0, 0};
    anchored_ = {0, 0};
  }
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2* local) {
  Node* n = rt.GetNode();
  if (!n) return false;
  Affine2 m = n->WorldMatrix();
  // A zero determinant, as from a zero scale, has no inverse; `local` is then left untouched.
  if (m.a * m.d - m.b * m.c == 0) return false;
  Vec3 p = m.Inverse().Apply(Vec3(screen));
  if (local) *local = p.xy();
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rt, screen, &local)) return false;
  // Testing in local space makes this hold for rotated and scaled nodes too; points on the edges
  // count as inside.
  return rt.GetRect().Contains(local);
}

Vec2 WorldToScreenPoint(Vec3 world) { return world.xy(); }

}  // namespace RectTransformUtility

}  // namespace engine::ui
