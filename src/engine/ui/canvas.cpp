/*
 * Fits root canvases to the screen and flattens their node trees into a list of graphics in
 * drawing order. Enabled canvases add themselves to a shared registry, from which the active roots
 * are picked and sorted. For each canvas a recursive walk then carries clip, alpha and raycast
 * blocking down from parent to child. Corners must be up to date before the walk, since masks are
 * turned into pixel rectangles there.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/json_fields.h"

namespace engine::ui {
namespace {
int g_width = 1280, g_height = 720;
std::uint64_t g_next_order = 1;

std::vector<Canvas*>& Registered() {
  static std::vector<Canvas*> v;
  return v;
}

const char* const kScaleNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};

// Takes the axis-aligned box around the four corners, so a rotated rectangle yields its larger
// bounding box. World y points up and the result's y points down: on a 720 pixel high screen,
// corners from y 100 to 200 give a top of 520 and a height of 100.
render::RectF PixelBounds(const RectTransform& rt, int screen_h) {
  auto c = rt.GetWorldCorners();
  float l = c[0].x, r = c[0].x, b = c[0].y, t = c[0].y;
  for (auto& p : c) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
  }
  return {l, screen_h - t, r - l, t - b};
}

// Passed by value down the walk, so what one node changes reaches its descendants but not its
// siblings.
struct WalkState {
  std::optional<render::RectF> clip;
  float alpha = 1;
  bool blocks = true;
};

void Walk(const Node& n, WalkState st, std::vector<CanvasItem>& out, bool is_root) {
  if (!n.ActiveSelf()) return;
  // Lookups by type, which the node remembers (this runs for every node every frame). The five
  // kinds are distinct classes, so no component counts as two of them.
  if (!is_root) {
    bool nested_root = false;
    n.ForEachComponent<Canvas>([&](Canvas* cv) { nested_root = nested_root || (cv->IsEnabled() && cv->IsRootCanvas()); });
    // An enabled canvas below the start is a root only if no canvas above it is enabled, as when
    // the walk began at a disabled one. It is left to its own walk.
    if (nested_root) return;
  }
  n.ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
    if (!g->IsEnabled()) return;
    // With a parent alpha of 0.5, a group alpha of 0.8 gives 0.4, or 0.8 when the group ignores
    // its parents.
    if (g->ignore_parent_groups) {
      st.alpha = g->alpha;
      st.blocks = g->blocks_raycasts;
    } else {
      st.alpha *= g->alpha;
      st.blocks = st.blocks && g->blocks_raycasts;
    }
  });
  // The first mask of each kind counts, as GetComponent finds it.
  Mask* mask = n.GetComponent<Mask>();
  if (mask && !mask->IsEnabled()) mask = nullptr;
  const RectMask2D* rect_mask = n.GetComponent<RectMask2D>();
  const bool clips = rect_mask && rect_mask->IsEnabled();
  auto emit = [&](Graphic* g) {
    if (!g->IsEnabled()) return;
    CanvasItem it;
    it.graphic = g;
    it.clip = st.clip;
    it.alpha = st.alpha;
    it.blocks_raycasts = st.blocks;
    it.visible = !mask || mask->show_mask_graphic;
    // The list is shared by the whole walk, so its size before the push is the item's index.
    it.depth = static_cast<int>(out.size());
    out.push_back(it);
  };
  n.ForEachComponent<Graphic>(emit);
  // The clip is narrowed only after the node's own graphics are emitted, so a mask cuts its
  // descendants and not itself. Nested masks intersect, so a child can't widen an outer clip.
  if (clips || mask) {
    if (auto* rt = RectTransform::Of(&n)) {
      render::RectF b = PixelBounds(*rt, Screen::Height());
      st.clip = st.clip ? render::RectF::Intersect(*st.clip, b) : b;
    }
  }
  for (const auto& ch : n.Children()) Walk(*ch, st, out, false);
}

}  // namespace

namespace Screen {
int Width() { return g_width; }
int Height() { return g_height; }
void SetSize(int w, int h) {
  // At least one pixel each way keeps the logarithms in ScaleFactor finite.
  g_width = std::max(1, w);
  g_height = std::max(1, h);
}
}  // namespace Screen

// Blends the width and height ratios in log space, so doubling and halving weigh the same. With a
// 1280x720 reference and a 2560x720 screen the logs are 1 and 0: match 0 gives 2, match 1 gives 1,
// and 0.5 gives about 1.41.
float Canvas::ScaleFactor() const {
  if (scale_mode_ == ScaleMode::ConstantPixelSize) return constant_scale_;
  if (reference_.x <= 0 || reference_.y <= 0) return 1;
  float lw = std::log2(Screen::Width() / reference_.x);
  float lh = std::log2(Screen::Height() / reference_.y);
  float m = std::clamp(match_, 0.0f, 1.0f);
  return std::pow(2.0f, lw + (lh - lw) * m);
}

// Only enabled canvases above count; whether this one is enabled is for the caller to check.
bool Canvas::IsRootCanvas() const {
  const Node* n = GetNode();
  if (!n) return false;
  for (const Node* p = n->Parent(); p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) return false;
  return true;
}

void Canvas::FitToScreen() {
  Node* n = GetNode();
  if (!n || !IsRootCanvas()) return;
  auto* rt = RectTransform::Of(n);
  if (!rt) rt = n->AddComponent<RectTransform>();
  // The size is in canvas units and the node's scale turns it back into pixels: at scale 1.5 a
  // 1920x1080 screen gives a 1280x720 rectangle. The centred pivot is why the position is half the
  // screen.
  float s = ScaleFactor();
  float w = Screen::Width() / s, h = Screen::Height() / s;
  if (rt->AnchorMin() != Vec2{0, 0} || rt->AnchorMax() != Vec2{0, 0}) rt->SetAnchors({0, 0}, {0, 0});
  if (rt->Pivot() != Vec2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
  if (rt->SizeDelta() != Vec2{w, h}) rt->SetSizeDelta({w, h});
  // The canvas node sits in screen space; a parent without a rectangle is taken as the origin.
  Vec3 lp = n->LocalPosition();
  n->SetLocalPosition({Screen::Width() / 2.0f, Screen::Height() / 2.0f, lp.z});
  n->SetLocalScale({s, s, 1});
  n->SetLocalRotation(0);
}

std::vector<Canvas*> Canvas::Active() {
  std::vector<Canvas*> out;
  for (auto* c : Registered())
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sorting_order_ != b->sorting_order_) return a->sorting_order_ < b->sorting_order_;
    return a->order_ < b->order_;
  });
  return out;
}

// Climbs to the top without stopping at the first match, so the outermost enabled canvas wins.
Canvas* Canvas::Of(const Node* node) {
  Canvas* found = nullptr;
  for (const Node* p = node; p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) found = c;
  return found;
}

void Canvas::OnEnable() {
  // Each enabling takes a new number, so a canvas switched off and on again draws after the others
  // of equal sorting order.
  order_ = g_next_order++;
  auto& r = Registered();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
  auto& r = Registered();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// The registry holds raw pointers, so a destroyed canvas must leave it. Removing one that is
// already gone does nothing.
void Canvas::OnDestroy() { OnDisable(); }

void Canvas::ReadFields(const nlohmann::json& j) {
  fields::GetEnum(j, "scaleMode", scale_mode_, kScaleNames);
  fields::Get(j, "referenceResolution", reference_);
  fields::Get(j, "matchWidthOrHeight", match_);
  float f;
  // Goes through the setter so that zero or a negative factor becomes 1.
  if (fields::Get(j, "scaleFactor", f)) SetScaleFactor(f);
  fields::Get(j, "sortingOrder", sorting_order_);
}

void CanvasGroup::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "alpha", alpha);
  fields::Get(j, "interactable", interactable);
  fields::Get(j, "blocksRaycasts", blocks_raycasts);
  fields::Get(j, "ignoreParentGroups", ignore_parent_groups);
}

void Mask::ReadFields(const nlohmann::json& j) { fields::Get(j, "showMaskGraphic", show_mask_graphic); }

std::vector<CanvasItem> CollectGraphics(const Canvas& canvas) {
  std::vector<CanvasItem> out;
  if (const Node* n = canvas.GetNode()) Walk(*n, {}, out, true);
  return out;
}

bool GroupsAllowInteraction(const Node* node) {
  for (const Node* p = node; p; p = p->Parent()) {
    for (auto* g : p->GetComponents<CanvasGroup>()) {
      if (!g->IsEnabled()) continue;
      if (!g->interactable) return false;
      // Ends the climb, so groups further up can't forbid interaction. The group's own flag was
      // already checked above.
      if (g->ignore_parent_groups) return true;
    }
  }
  return true;
}

}  // namespace engine::ui
