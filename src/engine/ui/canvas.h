#pragma once
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/geometry.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// The size of the screen the UI is laid out for (the renderer's target).
namespace Screen {
int Width();
int Height();
void SetSize(int w, int h);
}  // namespace Screen

// The root of a drawn UI tree. Its node covers the screen: the canvas scales
// its reference resolution to the screen (matching width, height or between)
// and its rectangle is the screen in canvas units, so children anchored
// 0..1 fill the screen. Canvases draw in sorting order, then in the order
// they were enabled; a canvas under another canvas is part of it.
class Canvas : public Cloneable<Canvas> {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode GetScaleMode() const { return scale_mode_; }
  void SetScaleMode(ScaleMode m) { scale_mode_ = m; }
  Vec2 ReferenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 r) { reference_ = r; }
  // 0: match the width, 1: match the height.
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }
  // Constant-pixel-size mode's factor.
  void SetScaleFactor(float f) { constant_scale_ = f > 0 ? f : 1; }
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int o) { sorting_order_ = o; }

  // Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // Places the node over the screen (done by every layout pass).
  void FitToScreen();
  bool IsRootCanvas() const;

  // Root canvases that are active and enabled, in drawing order.
  static std::vector<Canvas*> Active();
  // The root canvas above a node, or null.
  static Canvas* Of(const Node* node);

  void ReadFields(const nlohmann::json& j) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  ScaleMode scale_mode_ = ScaleMode::ScaleWithScreenSize;
  Vec2 reference_{1280, 720};
  float match_ = 0;
  float constant_scale_ = 1;
  int sorting_order_ = 0;
  std::uint64_t order_ = 0;
};

// Fades a subtree and turns its input off.
class CanvasGroup : public Cloneable<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;
  bool ignore_parent_groups = false;
  void ReadFields(const nlohmann::json& j) override;
};

// Clips the drawing and the hits of its descendants to its rectangle.
class RectMask2D : public Cloneable<RectMask2D> {};

// Clips like RectMask2D; the node's own graphic is drawn only when
// `show_mask_graphic` (it still catches the pointer).
class Mask : public Cloneable<Mask> {
 public:
  bool show_mask_graphic = true;
  void ReadFields(const nlohmann::json& j) override;
};

// One graphic in drawing order with what its ancestors impose.
struct CanvasItem {
  Graphic* graphic = nullptr;
  std::optional<render::RectF> clip;  // pixels
  float alpha = 1;
  bool blocks_raycasts = true;
  bool visible = true;  // false: a hidden mask graphic
  int depth = 0;        // index in the canvas's drawing order
};

// Every active, enabled graphic under `canvas`, in drawing order (parents
// before children, siblings in order).
std::vector<CanvasItem> CollectGraphics(const Canvas& canvas);

// Interactable as far as the canvas groups above the node allow.
bool GroupsAllowInteraction(const Node* node);

}  // namespace engine::ui
