#pragma once
// The green "+N" that fades out over about 85 frames after a gain (the shop and its rows).
#include <algorithm>

#include "engine/ui/graphic.h"

namespace shopfade {

constexpr float kFull = 255;
constexpr float kStep = 3;

// One frame of the fade while `showing`: the text empties once the alpha reaches 0 and the flag
// stays set, as the next gain restarts it.
inline void Step(engine::ui::Text* text, float& alpha, bool showing) {
  if (!showing) return;
  alpha -= kStep;
  if (text) text->SetColor(engine::Color(0, 1, 0, std::clamp(alpha / kFull, 0.0f, 1.0f)));
  if (alpha <= 0 && text) text->SetText("");
}

}  // namespace shopfade
