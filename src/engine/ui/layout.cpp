/*
 * Runs layout in two walks over each active canvas: one lets fitters take their size from content,
 * the other derives positions and lets groups place their children. The groups share one path:
 * LaidOutChildren picks the children, ChildSize or the grid's cell gives each a size, and Place
 * writes the result into the child's RectTransform. Group arithmetic runs rightwards and downwards
 * from the parent's top-left corner, and Place alone turns that into y-up coordinates. The fit
 * walk must come first, because arranging reads the sizes it leaves behind.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/json_fields.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

// Order matters: GetEnum casts the index found to the enum, and the Arrange methods split that
// value into row = a / 3 and column = a % 3. LowerCenter is index 7, so row 2, column 1.
const char* const kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
const char* const kFitNames[] = {"Unconstrained", "MinSize", "PreferredSize"};
// The corner, axis and constraint tables must follow the order of their enums in GridLayoutGroup,
// since a name's index becomes the value.
const char* const kCornerNames[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
const char* const kAxisNames[] = {"Horizontal", "Vertical"};
const char* const kConstraintNames[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};

// Preferred size of one child: a layout element's override, else its rectangle.
Vec2 ChildSize(RectTransform* rt) {
  Vec2 s = rt->Size();
  // A negative preferred value means no override, separately for each axis: a 100 x 40 rectangle
  // with a preferred width of 160 and height of -1 measures 160 x 40.
  if (auto* le = rt->GetNode()->GetComponent<LayoutElement>(); le && le->IsEnabled()) {
    if (le->preferred_width >= 0) s.x = le->preferred_width;
    if (le->preferred_height >= 0) s.y = le->preferred_height;
  }
  return s;
}

// Puts a child's rectangle at (x, y) from the parent's top-left corner, size w x h.
void Place(RectTransform* rt, float x, float y, float w, float h) {
  Vec2 piv = rt->Pivot();
  // With both anchors on one corner their span is zero, so the size delta set next is the size
  // itself. The comparisons skip setters that would change nothing, as each one rewrites the
  // node's position.
  if (rt->AnchorMin() != Vec2{0, 1} || rt->AnchorMax() != Vec2{0, 1}) rt->SetAnchors({0, 1}, {0, 1});
  if (rt->SizeDelta() != Vec2{w, h}) rt->SetSizeDelta({w, h});
  // The anchored position locates the pivot, not the corner. For x 10, y 20, size 100 x 40 and a
  // centred pivot it is (60, -40).
  Vec2 ap{x + w * piv.x, -y - h * (1 - piv.y)};
  rt->SetAnchoredPosition(ap);
}

void ReadPadding(const nlohmann::json& j, Padding& p) {
  // Takes four numbers, an object naming some sides, or one number for all sides; any other value
  // leaves the padding alone.
  if (!j.is_object() || !j.contains("padding")) return;
  const auto& v = j["padding"];
  if (v.is_array() && v.size() == 4) {
    // left, right, top, bottom
    float f[4] = {0, 0, 0, 0};
    // An entry that is not a number counts as 0, whereas the object form keeps the old value of a
    // side it does not name.
    for (int i = 0; i < 4; ++i) fields::AsFloat(v[i], f[i]);
    p = {f[0], f[1], f[2], f[3]};
  } else if (v.is_object()) {
    fields::Get(v, "left", p.left);
    fields::Get(v, "right", p.right);
    fields::Get(v, "top", p.top);
    fields::Get(v, "bottom", p.bottom);
  } else if (float f = 0; fields::AsFloat(v, f)) {
    p = {f, f, f, f};
  }
}

// Alignment offset of content of `used` size in `avail` along one axis.
float AlignOffset(float avail, float used, int third) {
  // `third` is 0 for start, 1 for middle, 2 for end. Content larger than the space gives a
  // negative offset: 160 in 100 starts at -30 when centred, so it sticks out equally on both
  // sides.
  float free = avail - used;
  return third == 0 ? 0 : third == 1 ? free / 2 : free;
}

}  // namespace

void LayoutElement::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "ignoreLayout", ignore_layout);
  fields::Get(j, "minWidth", min_width);
  fields::Get(j, "minHeight", min_height);
  fields::Get(j, "preferredWidth", preferred_width);
  fields::Get(j, "preferredHeight", preferred_height);
  fields::Get(j, "flexibleWidth", flexible_width);
  fields::Get(j, "flexibleHeight", flexible_height);
}

void LayoutGroup::ReadFields(const nlohmann::json& j) {
  ReadPadding(j, padding);
  fields::GetEnum(j, "childAlignment", child_alignment, kAnchorNames);
}

// Measuring and arranging both use this list, so they agree on which children count, and its order
// is the order of placement. A disabled LayoutElement is disregarded, so its ignore_layout has no
// effect.
std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
  std::vector<RectTransform*> out;
  Node* n = GetNode();
  if (!n) return out;
  for (const auto& ch : n->Children()) {
    if (!ch->ActiveSelf()) continue;
    auto* rt = RectTransform::Of(ch.get());
    if (!rt) continue;
    if (auto* le = ch->GetComponent<LayoutElement>(); le && le->IsEnabled() && le->ignore_layout) continue;
    out.push_back(rt);
  }
  return out;
}

void HorizontalOrVerticalLayoutGroup::ReadFields(const nlohmann::json& j) {
  LayoutGroup::ReadFields(j);
  fields::Get(j, "spacing", spacing);
  fields::Get(j, "childControlWidth", child_control_width);
  fields::Get(j, "childControlHeight", child_control_height);
  fields::Get(j, "childForceExpandWidth", child_force_expand_width);
  fields::Get(j, "childForceExpandHeight", child_force_expand_height);
  fields::Get(j, "reverseArrangement", reverse_arrangement);
}

// Sums sizes along the axis and takes the largest across it. A row of 100 x 40 and 60 x 50 with
// spacing 10 and padding 5 on each side asks for 180 x 60.
Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
  auto kids = LaidOutChildren();
  float along = 0, across = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vec2 s = ChildSize(kids[i]);
    along += vertical_ ? s.y : s.x;
    across = std::max(across, vertical_ ? s.x : s.y);
  }
  // The check also keeps the unsigned count from wrapping below zero when there are no children.
  if (kids.size() > 1) along += spacing * (kids.size() - 1);
  if (vertical_) return {across + padding.left + padding.right, along + padding.top + padding.bottom};
  return {along + padding.left + padding.right, across + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  auto* self = RectTransform::Of(GetNode());
  if (!self) return;
  auto kids = LaidOutChildren();
  // Reversed before measuring, so that sizes[i] still belongs to kids[i] in the loops below.
  if (reverse_arrangement) std::reverse(kids.begin(), kids.end());
  Rect r = self->GetRect();
  float inner_w = r.width - padding.left - padding.right;
  float inner_h = r.height - padding.top - padding.bottom;
  int a = static_cast<int>(child_alignment);
  int row = a / 3, col = a % 3;
  std::vector<Vec2> sizes;
  float total = 0;
  for (auto* k : kids) {
    Vec2 s = ChildSize(k);
    if (vertical_) {
      // Across the axis, a child fills the inner size only when that side is both controlled and
      // forced to expand; otherwise it keeps its measured size.
      if (child_control_width) s.x = child_force_expand_width ? inner_w : s.x;
    } else if (child_control_height) {
      s.y = child_force_expand_height ? inner_h : s.y;
    }
    sizes.push_back(s);
    total += vertical_ ? s.y : s.x;
  }
  if (kids.size() > 1) total += spacing * (kids.size() - 1);
  // Controlled sizes share out the free length when forced to expand.
  bool expand = vertical_ ? (child_control_height && child_force_expand_height)
                          : (child_control_width && child_force_expand_width);
  float avail = vertical_ ? inner_h : inner_w;
  if (expand && !kids.empty() && total < avail) {
    // Each child gets the same extra length, whatever its size: 100 and 60 with spacing 10 in 300
    // leave 130 free, so they become 165 and 125. Children are not shrunk when the total exceeds
    // the space.
    float extra = (avail - total) / kids.size();
    for (auto& s : sizes) (vertical_ ? s.y : s.x) += extra;
    // The length is now used up, so the alignment offset along the axis becomes zero.
    total = avail;
  }
  float pos = vertical_ ? padding.top + AlignOffset(inner_h, total, row)
                        : padding.left + AlignOffset(inner_w, total, col);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vec2 s = sizes[i];
    if (vertical_) {
      float x = padding.left + AlignOffset(inner_w, s.x, col);
      Place(kids[i], x, pos, s.x, s.y);
      pos += s.y + spacing;
    } else {
      float y = padding.top + AlignOffset(inner_h, s.y, row);
      Place(kids[i], pos, y, s.x, s.y);
      pos += s.x + spacing;
    }
  }
}

void GridLayoutGroup::ReadFields(const nlohmann::json& j) {
  LayoutGroup::ReadFields(j);
  fields::Get(j, "cellSize", cell_size);
  fields::Get(j, "spacing", spacing);
  fields::GetEnum(j, "startCorner", start_corner, kCornerNames);
  fields::GetEnum(j, "startAxis", start_axis, kAxisNames);
  fields::GetEnum(j, "constraint", constraint, kConstraintNames);
  fields::Get(j, "constraintCount", constraint_count);
}

void GridLayoutGroup::Counts(int n, int* cols, int* rows) const {
  // A count of at least 1 keeps the divisions below valid. Five children in 3 fixed columns take 2
  // rows by rounding up; two children use only 2 columns.
  int cc = std::max(1, constraint_count);
  if (constraint == Constraint::FixedColumnCount) {
    *cols = std::min(cc, std::max(1, n));
    *rows = (n + cc - 1) / cc;
  } else if (constraint == Constraint::FixedRowCount) {
    *rows = std::min(cc, std::max(1, n));
    *cols = (n + cc - 1) / cc;
  } else {
    auto* self = RectTransform::Of(GetNode());
    // A flexible grid derives its columns from the rectangle's current width, so that width has to
    // be settled before the counts mean anything.
    float w = self ? self->GetRect().width - padding.left - padding.right : cell_size.x;
    // Worked out in floats and bounded before the cast: a zero or tiny step would not fit an int.
    const float step = cell_size.x + spacing.x;
    // One spacing is added to the width because the last cell has no gap after it: 320 with cells
    // of 100 and spacing 10 is 330 / 110, or 3 columns. The small addition stops rounding from
    // losing a column on an exact fit. A step of zero or less puts every child in one row.
    float fit = step > 0 ? (w + spacing.x + 0.001f) / step : static_cast<float>(n);
    if (!(fit >= 1)) fit = 1;  // also NaN
    *cols = static_cast<int>(std::min(fit, static_cast<float>(std::max(1, n))));
    *rows = (n + *cols - 1) / *cols;
  }
  // Matters for a fixed row count, which would otherwise report one row for an empty grid.
  if (n == 0) *rows = 0;
}

Vec2 GridLayoutGroup::PreferredSize() const {
  int n = static_cast<int>(LaidOutChildren().size()), cols, rows;
  Counts(n, &cols, &rows);
  // An empty grid still counts one column unless its rows are fixed, so it can ask for a cell's
  // width while its height is only padding.
  float w = cols * cell_size.x + std::max(0, cols - 1) * spacing.x + padding.left + padding.right;
  float h = rows * cell_size.y + std::max(0, rows - 1) * spacing.y + padding.top + padding.bottom;
  return {w, h};
}

void GridLayoutGroup::Arrange() {
  auto* self = RectTransform::Of(GetNode());
  if (!self) return;
  auto kids = LaidOutChildren();
  int n = static_cast<int>(kids.size()), cols, rows;
  Counts(n, &cols, &rows);
  Rect r = self->GetRect();
  float used_w = cols * cell_size.x + std::max(0, cols - 1) * spacing.x;
  float used_h = rows * cell_size.y + std::max(0, rows - 1) * spacing.y;
  int a = static_cast<int>(child_alignment);
  // The grid is aligned as one block, so a partly filled last line is not centred on its own.
  float x0 = padding.left + AlignOffset(r.width - padding.left - padding.right, used_w, a % 3);
  float y0 = padding.top + AlignOffset(r.height - padding.top - padding.bottom, used_h, a / 3);
  bool right = start_corner == Corner::UpperRight || start_corner == Corner::LowerRight;
  bool bottom = start_corner == Corner::LowerLeft || start_corner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With 3 columns and 2 rows, child 4 lands in column 1, row 1 along the horizontal axis, but
    // in column 2, row 0 along the vertical one.
    int c = start_axis == Axis::Horizontal ? i % cols : i / rows;
    int rr = start_axis == Axis::Horizontal ? i / cols : i % rows;
    // Starting from the right or the bottom mirrors the index: column 0 of 3 becomes column 2.
    if (right) c = cols - 1 - c;
    if (bottom) rr = rows - 1 - rr;
    Place(kids[i], x0 + c * (cell_size.x + spacing.x), y0 + rr * (cell_size.y + spacing.y), cell_size.x,
          cell_size.y);
  }
}

void ContentSizeFitter::ReadFields(const nlohmann::json& j) {
  fields::GetEnum(j, "horizontalFit", horizontal, kFitNames);
  fields::GetEnum(j, "verticalFit", vertical, kFitNames);
}

void ContentSizeFitter::Fit() {
  Node* n = GetNode();
  auto* rt = RectTransform::Of(n);
  if (!rt || (horizontal == Fit::Unconstrained && vertical == Fit::Unconstrained)) return;
  Vec2 want{0, 0};
  bool have = false;
  // An enabled layout group takes precedence over a graphic on the same node; with neither, the
  // size stays as it is.
  if (auto* g = n->GetComponent<LayoutGroup>(); g && g->IsEnabled()) {
    want = g->PreferredSize();
    have = true;
  } else if (auto* gr = n->GetComponent<Graphic>(); gr && gr->IsEnabled()) {
    want = gr->PreferredSize();
    have = true;
  }
  if (!have) return;
  if (horizontal != Fit::Unconstrained && rt->Size().x != want.x) rt->SetSizeWithCurrentAnchors(0, want.x);
  if (vertical != Fit::Unconstrained && rt->Size().y != want.y) rt->SetSizeWithCurrentAnchors(1, want.y);
}

namespace {

void FitPass(Node& n) {
  if (!n.ActiveSelf()) return;
  // Children go first so that a parent's group measures sizes already fitted. Inactive nodes are
  // skipped with their whole subtree.
  for (const auto& ch : n.Children()) FitPass(*ch);
  n.ForEachComponent<ContentSizeFitter>([](ContentSizeFitter* f) {
    if (f->IsEnabled()) f->Fit();
  });
}

// `parent` is the rectangle of n's parent, as n's ParentRect would work it out: nothing in this
// pass changes a node's rectangle once its own parent's groups have placed it.
void ArrangePass(Node& n, const Rect& parent) {
  if (!n.ActiveSelf()) return;
  auto* rt = RectTransform::Of(&n);
  if (rt && !n.GetComponent<Canvas>()) rt->ApplyLayout(parent);
  // Groups run before the descent: they rewrite the children's anchors and sizes, which the
  // recursive calls then read.
  n.ForEachComponent<LayoutGroup>([](LayoutGroup* g) {
    if (g->IsEnabled()) g->Arrange();
  });
  if (n.ChildCount() == 0) return;
  // A node without a rectangle hands down a zero one, matching what ParentRect returns for its
  // children.
  const Rect mine = rt ? rt->RectIn(parent) : Rect{};
  for (const auto& ch : n.Children()) ArrangePass(*ch, mine);
}

}  // namespace

void RunLayout() {
  for (Canvas* c : Canvas::Active()) {
    // Comes before both walks, since rectangles below are resolved against the canvas's own.
    c->FitToScreen();
    Node* n = c->GetNode();
    FitPass(*n);
    const auto* rt = RectTransform::Of(n);
    ArrangePass(*n, rt ? rt->ParentRect() : Rect{});
  }
}

}  // namespace engine::ui
