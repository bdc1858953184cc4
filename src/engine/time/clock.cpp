/*
 * Advances scaled and unscaled time once per frame and offers the current engine's clock through
 * free functions in Time. BeginFrame sets both deltas and adds to both totals.
 */
#include "engine/time/clock.h"

#include <SDL2/SDL.h>

#include "engine/core/engine.h"

namespace engine {

void Clock::SetKeepAwake(bool on) {
  keepAwake_ = on;
  // Without SDL's video subsystem, just the flag is kept.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (on)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
}

void Clock::BeginFrame(double unscaledSeconds) {
  if (unscaledSeconds < 0) unscaledSeconds = 0;
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(unscaledSeconds);
  // With a time scale of 0.5, a frame of 0.02 seconds adds 0.01 to game time and 0.02 to unscaled
  // time.
  const double scaled = unscaledSeconds * timeScale_;
  deltaTime_ = static_cast<float>(scaled);
  time_ += scaled;
  unscaledTime_ += unscaledSeconds;
}

void Clock::Reset() { *this = Clock(); }

namespace Time {
namespace {
Clock& C() { return Engine::Current().GetClock(); }
}  // namespace
float DeltaTime() { return C().DeltaTime(); }
float UnscaledDeltaTime() { return C().UnscaledDeltaTime(); }
double Now() { return C().Time(); }
double UnscaledTime() { return C().UnscaledTime(); }
std::int64_t FrameCount() { return C().FrameCount(); }
float TimeScale() { return C().TimeScale(); }
void SetTimeScale(float s) { C().SetTimeScale(s); }
int TargetFrameRate() { return C().TargetFrameRate(); }
void SetTargetFrameRate(int fps) { C().SetTargetFrameRate(fps); }
bool KeepAwake() { return C().KeepAwake(); }
void SetKeepAwake(bool on) { C().SetKeepAwake(on); }
}  // namespace Time

}  // namespace engine
