/*
 * Tracks enabled world sprites, sorts them for drawing and computes where their corners land. The
 * list holds plain pointers, added on enable and removed on disable.
 */
#include "engine/scene/sprite_renderer.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {
namespace {
std::uint64_t g_next_order = 1;

std::vector<SpriteRenderer*>& Registered() {
  static std::vector<SpriteRenderer*> v;
  return v;
}
}  // namespace

Vec2 SpriteRenderer::Size() const {
  if (!sprite_) return {0, 0};
  return {sprite_->Width() / pixels_per_unit_, sprite_->Height() / pixels_per_unit_};
}

std::array<Vec3, 4> SpriteRenderer::WorldCorners() const {
  const Vec2 half = Size() / 2;
  // A flip swaps the signs: 64 pixels at 32 per unit give l = -1, r = 1, and flipped l = 1, r =
  // -1.
  const float l = flip_x_ ? half.x : -half.x, r = -l;
  const float t = flip_y_ ? -half.y : half.y, b = -t;
  const Node* n = GetNode();
  const Affine2 m = n ? n->WorldMatrix() : Affine2{};
  return {m.Apply({l, t, 0}), m.Apply({r, t, 0}), m.Apply({r, b, 0}), m.Apply({l, b, 0})};
}

std::vector<SpriteRenderer*> SpriteRenderer::Active() {
  std::vector<SpriteRenderer*> out;
  for (SpriteRenderer* s : Registered())
    if (s->IsActiveAndEnabled()) out.push_back(s);
  std::sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sorting_order_ != b->sorting_order_) return a->sorting_order_ < b->sorting_order_;
    // Enable numbers are distinct, so ties resolve the same way each frame although std::sort is
    // not stable.
    return a->order_ < b->order_;
  });
  return out;
}

void SpriteRenderer::OnEnable() {
  // Re-enabling moves a sprite to the top of its sorting order.
  order_ = g_next_order++;
  auto& r = Registered();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void SpriteRenderer::OnDisable() { std::erase(Registered(), this); }

}  // namespace engine
