/*
 * Flattens a stack of tinted textures into one on the CPU. Layers are blended in float, and only
 * the finished sum is converted to bytes, so rounding errors do not build up from layer to layer.
 */
#include "engine/render/compose.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine::render {

// Returns null for an empty size or when SDL cannot make the surface. Layers without a texture or
// surface are skipped; with none left the result is fully transparent.
std::shared_ptr<Texture> ComposeLayers(int w, int h, std::span<const Layer> layers) {
  if (w <= 0 || h <= 0) return nullptr;
  // Premultiplied accumulation: "over" is then the same sum for colour and alpha.
  std::vector<float> acc(static_cast<std::size_t>(w) * h * 4, 0.0f);
  for (const Layer& l : layers) {
    const Texture* t = l.texture;
    if (!t || !t->Surface()) continue;
    const SDL_Surface* s = t->Surface();  // RGBA32: R, G, B, A in memory order
    const float tr = std::clamp(l.tint.r, 0.0f, 1.0f), tg = std::clamp(l.tint.g, 0.0f, 1.0f);
    const float tb = std::clamp(l.tint.b, 0.0f, 1.0f), ta = std::clamp(l.tint.a, 0.0f, 1.0f);
    // Clips the layer to the canvas. A layer at x = -3 starts at canvas column 0 and reads its
    // source from column 3.
    const int x0 = std::max(0, l.x), y0 = std::max(0, l.y);
    const int x1 = std::min(w, l.x + t->Width()), y1 = std::min(h, l.y + t->Height());
    for (int y = y0; y < y1; ++y) {
      // Rows are pitch bytes apart, which can be more than width * 4.
      const auto* src = static_cast<const std::uint8_t*>(s->pixels) + (y - l.y) * s->pitch + (x0 - l.x) * 4;
      float* dst = acc.data() + (static_cast<std::size_t>(y) * w + x0) * 4;
      for (int x = x0; x < x1; ++x, src += 4, dst += 4) {
        if (src[3] == 0) continue;
        const float a = src[3] * (1.0f / 255) * ta;
        const float k = 1 - a;
        dst[0] = src[0] * (1.0f / 255) * tr * a + dst[0] * k;
        dst[1] = src[1] * (1.0f / 255) * tg * a + dst[1] * k;
        dst[2] = src[2] * (1.0f / 255) * tb * a + dst[2] * k;
        dst[3] = a + dst[3] * k;
      }
    }
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
    const float* p = acc.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, row += 4, p += 4) {
      const float a = p[3];
      if (a <= 0) {
        row[0] = row[1] = row[2] = row[3] = 0;
        continue;
      }
      // Divides the alpha back out, since the surface holds straight colour: a sum of 0.25 at
      // alpha 0.5 is a channel of 0.5, stored as 128.
      row[0] = Color::Byte(p[0] / a);
      row[1] = Color::Byte(p[1] / a);
      row[2] = Color::Byte(p[2] / a);
      row[3] = Color::Byte(a);
    }
  }
  return std::make_shared<Texture>(out);
}

}  // namespace engine::render
