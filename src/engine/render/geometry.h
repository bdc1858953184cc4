#pragma once
#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {

// Renderer space: pixels of the target, origin top-left, y down.
struct PointF {
  float x = 0, y = 0;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  float Right() const { return x + w; }
  float Bottom() const { return y + h; }
  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(PointF p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  static RectF Intersect(const RectF& a, const RectF& b) {
    float l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    float r = std::min(a.Right(), b.Right()), btm = std::min(a.Bottom(), b.Bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, btm - t)};
  }
};

// Integer rectangle in texture pixels (origin top-left).
struct RectI {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RectI&) const = default;
};

// Four corners of a drawn quad: top-left, top-right, bottom-right, bottom-left.
struct Quad {
  std::array<PointF, 4> p;

  static Quad FromRect(const RectF& r) {
    return {{PointF{r.x, r.y}, PointF{r.Right(), r.y}, PointF{r.Right(), r.Bottom()},
             PointF{r.x, r.Bottom()}}};
  }
  // True when the quad is an upright rectangle (no rotation, no mirror).
  bool AxisAligned(RectF* out = nullptr) const {
    constexpr float e = 0.01f;
    bool ok = std::fabs(p[0].y - p[1].y) < e && std::fabs(p[2].y - p[3].y) < e &&
              std::fabs(p[0].x - p[3].x) < e && std::fabs(p[1].x - p[2].x) < e &&
              p[1].x >= p[0].x && p[3].y >= p[0].y;
    if (ok && out) *out = {p[0].x, p[0].y, p[1].x - p[0].x, p[3].y - p[0].y};
    return ok;
  }
  RectF Bounds() const {
    float l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (const auto& q : p) {
      l = std::min(l, q.x);
      r = std::max(r, q.x);
      t = std::min(t, q.y);
      b = std::max(b, q.y);
    }
    return {l, t, r - l, b - t};
  }
  // Bilinear point inside the quad, u to the right and v downwards (0..1).
  PointF At(float u, float v) const {
    PointF top{p[0].x + (p[1].x - p[0].x) * u, p[0].y + (p[1].y - p[0].y) * u};
    PointF bot{p[3].x + (p[2].x - p[3].x) * u, p[3].y + (p[2].y - p[3].y) * u};
    return {top.x + (bot.x - top.x) * v, top.y + (bot.y - top.y) * v};
  }
};

}  // namespace engine::render
