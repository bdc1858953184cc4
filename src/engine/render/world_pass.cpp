/*
 * Projects the corners of each active world sprite to target pixels and draws the resulting quad
 * in the sprite's colour.
 */
#include "engine/render/world_pass.h"

#include "engine/render/draw.h"
#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"

namespace engine::render {

void DrawWorld(Renderer& r) {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  const int w = r.Width(), h = r.Height();
  for (const SpriteRenderer* s : SpriteRenderer::Active()) {
    const Sprite* sprite = s->GetSprite().get();
    if (!sprite || !sprite->texture) continue;
    const auto corners = s->WorldCorners();
    Quad q;
    // Corner order carries over: top-left, top-right, bottom-right, bottom-left of the sheet
    // frame.
    for (int i = 0; i < 4; ++i) q.p[i] = camera->WorldToScreen(corners[i], w, h);
    DrawSprite(r, sprite, q, s->GetColor(), false, 1, false);
  }
}

}  // namespace engine::render
