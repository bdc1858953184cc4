/*
 * Draws a sprite into a quad, either whole or cut into nine cells so that its borders keep their
 * thickness while the middle stretches. Without a texture the quad is filled with the tint alone.
 */
#include "engine/render/draw.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {
float Len(PointF a, PointF b) { return std::hypot(b.x - a.x, b.y - a.y); }
}  // namespace

void DrawSprite(Renderer& r, const Sprite* sprite, const Quad& dst, Color tint, bool sliced,
                float border_scale, bool gray) {
  if (!sprite || !sprite->texture) {
    if (gray) {
      // The weights add up to 1, so white stays white, while pure red becomes a gray of 0.299.
      float l = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
      tint = {l, l, l, tint.a};
    }
    r.FillQuad(dst, tint);
    return;
  }
  const Texture* tex = gray ? sprite->texture->Gray().get() : sprite->texture.get();
  // With no gray version at hand the coloured texture is drawn, still with a gray tint.
  if (!tex) tex = sprite->texture.get();
  if (gray) {
    float l = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
    tint = {l, l, l, tint.a};
  }
  const RectI& sr = sprite->rect;
  const Border& b = sprite->border;
  if (!sliced || !b.Any()) {
    r.DrawTexture(*tex, {float(sr.x), float(sr.y), float(sr.w), float(sr.h)}, dst, tint);
    return;
  }
  // Measured along the quad's edges, so a rotated quad is cut correctly too.
  float width = Len(dst.p[0], dst.p[1]), height = Len(dst.p[0], dst.p[3]);
  if (width <= 0 || height <= 0) return;
  float bl = b.left * border_scale, br = b.right * border_scale;
  float bt = b.top * border_scale, bb = b.bottom * border_scale;
  // Borders too wide for the quad shrink together: 30 + 30 on a width of 40 gives k = 2/3 and 20
  // each, leaving no middle.
  if (bl + br > width) {
    float k = width / (bl + br);
    bl *= k, br *= k;
  }
  if (bt + bb > height) {
    float k = height / (bt + bb);
    bt *= k, bb *= k;
  }
  // Destination cuts as fractions along the quad; source cuts in sheet pixels.
  float du[4] = {0, bl / width, 1 - br / width, 1};
  float dv[4] = {0, bt / height, 1 - bb / height, 1};
  // border_scale is left out here: it changes how thick a border is drawn, not which pixels it
  // comes from.
  float su[4] = {float(sr.x), float(sr.x + b.left), float(sr.x + sr.w - b.right), float(sr.x + sr.w)};
  float sv[4] = {float(sr.y), float(sr.y + b.top), float(sr.y + sr.h - b.bottom), float(sr.y + sr.h)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips cells with no area, such as those of a zero border or a squeezed-out middle.
      if (du[i + 1] <= du[i] || dv[j + 1] <= dv[j]) continue;
      if (su[i + 1] <= su[i] || sv[j + 1] <= sv[j]) continue;
      Quad q{{dst.At(du[i], dv[j]), dst.At(du[i + 1], dv[j]), dst.At(du[i + 1], dv[j + 1]),
              dst.At(du[i], dv[j + 1])}};
      r.DrawTexture(*tex, {su[i], sv[j], su[i + 1] - su[i], sv[j + 1] - sv[j]}, q, tint);
    }
}

}  // namespace engine::render
