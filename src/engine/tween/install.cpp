/*
 * Drives tweens from an engine's Tweens phase through two lambdas that hold the engine by
 * reference, so Uninstall must run before the engine is destroyed.
 */
#include "engine/tween/install.h"

#include "engine/core/engine.h"
#include "engine/tween/core.h"
#include "engine/tween/tween.h"

namespace engine::tween {
namespace {
// Only the address matters, as the key for removal.
int g_key;
}

void Install(Engine& engine) {
  Uninstall(engine);
  KillAll();
  detail::SetFrameQuery([&engine] {
    return engine.InFrame() && static_cast<int>(engine.CurrentPhase()) < static_cast<int>(Phase::Tweens);
  });
  engine.AddFrameSystem(Phase::Tweens, &g_key, [&engine] {
    const Clock& c = engine.GetClock();
    Update(c.DeltaTime(), c.UnscaledDeltaTime());
  });
}

void Uninstall(Engine& engine) {
  engine.RemoveFrameSystems(&g_key);
  detail::SetFrameQuery(nullptr);
}

}  // namespace engine::tween
