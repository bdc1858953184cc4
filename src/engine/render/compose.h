#pragma once
#include <memory>
#include <span>

#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace engine::render {

// One texture placed in a composition, at whole pixels, tinted like a draw.
struct Layer {
  const Texture* texture = nullptr;
  int x = 0, y = 0;
  Color tint = Color::White();
};

// The layers blended in order (bottom first) into one w x h texture, transparent where none
// covers. Drawn blended at the composition's origin it gives what drawing the layers one by one
// gives, but in one draw; only the rounding of partly covered pixels differs.
std::shared_ptr<Texture> ComposeLayers(int w, int h, std::span<const Layer> layers);

}  // namespace engine::render
