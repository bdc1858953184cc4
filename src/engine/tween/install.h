#pragma once

namespace engine {
class Engine;
}

namespace engine::tween {

// Advances the tweens in the engine's tween phase (game and real frame time).
// Kills the tweens left from an earlier engine.
void Install(Engine& engine);
void Uninstall(Engine& engine);

}  // namespace engine::tween
