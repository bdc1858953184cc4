#pragma once
#include "engine/render/renderer.h"

namespace engine::render {

// The world's pass: every active world-space sprite (SpriteRenderer) through the main camera, in
// the renderers' drawing order; nothing without a camera. The frame draws it after the clear and
// before the canvases, so the world lies below every canvas.
void DrawWorld(Renderer& r);

}  // namespace engine::render
