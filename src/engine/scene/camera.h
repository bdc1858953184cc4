#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/geometry.h"

namespace engine {

// A view of world space (x right, y up) onto the whole target. Its node's world position is the
// target's centre and its world z rotation turns the view; `orthographic_size` world units span
// half the target's height (the width follows the target's shape). The node's scale plays no part.
// World sprites are drawn through the main camera, below every canvas; with no camera the world
// is not drawn.
class Camera : public Cloneable<Camera> {
 public:
  float OrthographicSize() const { return orthographic_size_; }
  // Sizes of zero or below (and NaN) are ignored.
  void SetOrthographicSize(float size) {
    if (size > 0) orthographic_size_ = size;
  }

  // The active, enabled camera that was enabled first; null when there is none.
  static Camera* Main();

  // A world point in pixels of a target of w x h (origin top-left, y down), and back.
  render::PointF WorldToScreen(Vec3 world, int w, int h) const;
  Vec3 ScreenToWorld(render::PointF pixel, int w, int h) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  Affine2 View() const;  // world -> camera space
  float orthographic_size_ = 360;  // a 720-pixel-high target shows one world unit per pixel
  std::uint64_t order_ = 0;
};

}  // namespace engine
