#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/font.h"

namespace engine::ui {

class RectTransform;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides for one child of a layout group.
class LayoutElement : public Cloneable<LayoutElement> {
 public:
  bool ignore_layout = false;
  float min_width = -1, min_height = -1;
  float preferred_width = -1, preferred_height = -1;
  float flexible_width = -1, flexible_height = -1;
  void ReadFields(const nlohmann::json& j) override;
};

// Places the active children of its node in a row or a column (or a grid),
// from the top-left by default; children that arrive later (list rows made
// at local position zero) are placed in the next layout pass.
class LayoutGroup : public Component {
 public:
  Padding padding;
  render::TextAnchor child_alignment = render::TextAnchor::UpperLeft;

  // Size the children ask for, with padding and spacing.
  virtual Vec2 PreferredSize() const = 0;
  virtual void Arrange() = 0;
  void ReadFields(const nlohmann::json& j) override;

 protected:
  std::vector<RectTransform*> LaidOutChildren() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool child_control_width = false, child_control_height = false;
  bool child_force_expand_width = true, child_force_expand_height = true;
  bool reverse_arrangement = false;
  Vec2 PreferredSize() const override;
  void Arrange() override;
  void ReadFields(const nlohmann::json& j) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  bool vertical_;
};

class HorizontalLayoutGroup : public Cloneable<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
 public:
  HorizontalLayoutGroup() : Cloneable(false) {}
};

class VerticalLayoutGroup : public Cloneable<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
 public:
  VerticalLayoutGroup() : Cloneable(true) {}
};

class GridLayoutGroup : public Cloneable<GridLayoutGroup, LayoutGroup> {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cell_size{100, 100};
  Vec2 spacing{0, 0};
  Corner start_corner = Corner::UpperLeft;
  Axis start_axis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraint_count = 2;

  Vec2 PreferredSize() const override;
  void Arrange() override;
  void ReadFields(const nlohmann::json& j) override;

 private:
  void Counts(int n, int* cols, int* rows) const;
};

// Sizes its own rectangle to what its content asks (a layout group's
// preferred size, or a text's or an image's).
class ContentSizeFitter : public Cloneable<ContentSizeFitter> {
 public:
  enum class Fit { Unconstrained, MinSize, PreferredSize };
  Fit horizontal = Fit::Unconstrained;
  Fit vertical = Fit::Unconstrained;
  void Fit();
  void ReadFields(const nlohmann::json& j) override;
};

// The layout pass over every active canvas: canvas fitted to the screen,
// content size fitters (children first), layout groups (parents first),
// then every rectangle's position. Run before events and before drawing.
void RunLayout();

}  // namespace engine::ui
