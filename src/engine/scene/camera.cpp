/*
 * Keeps a list of enabled cameras, picks the main one by lowest enable number, and converts points
 * between world space and target pixels.
 */
#include "engine/scene/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/node.h"

namespace engine {
namespace {
std::uint64_t g_next_order = 1;

std::vector<Camera*>& Registered() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : Registered())
    if (c->IsActiveAndEnabled() && (!best || c->order_ < best->order_)) best = c;
  return best;
}

void Camera::OnEnable() {
  // Enabling again takes a new number, so a camera switched off and on goes behind the others.
  order_ = g_next_order++;
  auto& r = Registered();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::OnDisable() { std::erase(Registered(), this); }

Affine2 Camera::View() const {
  const Node* n = GetNode();
  if (!n) return {};
  // Unit scale keeps the node's own scale out of the view.
  return Affine2::Compose(n->Position(), n->Rotation(), Vec3::One()).Inverse();
}

render::PointF Camera::WorldToScreen(Vec3 world, int w, int h) const {
  const Vec3 v = View().Apply(world);
  // Pixels per world unit: h = 720 and size 360 give 1, h = 1080 gives 1.5.
  const float k = h / (2 * orthographic_size_);
  return {w / 2.0f + v.x * k, h / 2.0f - v.y * k};
}

Vec3 Camera::ScreenToWorld(render::PointF pixel, int w, int h) const {
  const float k = h / (2 * orthographic_size_);
  const Vec3 v{(pixel.x - w / 2.0f) / k, (h / 2.0f - pixel.y) / k, 0};
  Vec3 world = View().Inverse().Apply(v);
  world.z = 0;
  return world;
}

}  // namespace engine
