#pragma once
#include <cstdint>

namespace engine {

// The frame clock. `time` and `deltaTime` are game time (scaled by the time
// scale); the unscaled pair is real frame time (the fixed step headless).
class Clock {
 public:
  float DeltaTime() const { return deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  std::int64_t FrameCount() const { return frameCount_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // Frames per second the windowed loop is capped at; <= 0 means no cap.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // Keep the screen from blanking while the game runs.
  bool KeepAwake() const { return keepAwake_; }
  void SetKeepAwake(bool on);

  // Starts a frame of `unscaledSeconds` real time.
  void BeginFrame(double unscaledSeconds);
  void Reset();

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  std::int64_t frameCount_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = -1;
  bool keepAwake_ = false;
};

// Shortcuts to the current engine's clock.
namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
double Now();
double UnscaledTime();
std::int64_t FrameCount();
float TimeScale();
void SetTimeScale(float s);
int TargetFrameRate();
void SetTargetFrameRate(int fps);
bool KeepAwake();
void SetKeepAwake(bool on);
}  // namespace Time

}  // namespace engine
