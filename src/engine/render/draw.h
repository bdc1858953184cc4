#pragma once
#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine::render {

// Draws a sprite (or a plain colour when `sprite` is null) into `dst`.
// `sliced` keeps the sprite's border at `border_scale` pixels per sheet pixel
// and stretches the middle; when the quad is smaller than the borders they
// shrink together. `gray` draws the desaturated sheet.
void DrawSprite(Renderer& r, const Sprite* sprite, const Quad& dst, Color tint, bool sliced,
                float border_scale, bool gray);

}  // namespace engine::render
