#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace engine {

// A sprite drawn in world space on a scene node outside any canvas, centred on the node:
// `pixels_per_unit` sheet pixels make one world unit before the node's world transform scales,
// turns and places it. The colour tints it (alpha included); the flips mirror it about its centre.
// Renderers draw through the main camera (Camera::Main) in sorting order, lowest first, and in
// the order they were enabled within one sorting order; all of them below every canvas. Without
// a sprite nothing is drawn.
class SpriteRenderer : public Cloneable<SpriteRenderer> {
 public:
  const std::shared_ptr<render::Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<render::Sprite> s) { sprite_ = std::move(s); }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool FlipX() const { return flip_x_; }
  void SetFlipX(bool on) { flip_x_ = on; }
  bool FlipY() const { return flip_y_; }
  void SetFlipY(bool on) { flip_y_ = on; }
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }
  float PixelsPerUnit() const { return pixels_per_unit_; }
  // Values of zero or below (and NaN) are ignored.
  void SetPixelsPerUnit(float ppu) {
    if (ppu > 0) pixels_per_unit_ = ppu;
  }

  // The sprite's size in world units before the node's scale; zero without a sprite.
  Vec2 Size() const;
  // Where the sprite sheet's top-left, top-right, bottom-right and bottom-left corners land in
  // world space (the flips swap them).
  std::array<Vec3, 4> WorldCorners() const;

  // Active, enabled renderers in drawing order.
  static std::vector<SpriteRenderer*> Active();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  std::shared_ptr<render::Sprite> sprite_;
  Color color_ = Color::White();
  bool flip_x_ = false, flip_y_ = false;
  int sorting_order_ = 0;
  float pixels_per_unit_ = 1;
  std::uint64_t order_ = 0;
};

}  // namespace engine
