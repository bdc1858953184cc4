#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/ease.h"

namespace engine::tween {

enum class LoopType { Restart, Yoyo, Incremental };

namespace detail {
class Core;
class SequenceCore;
}  // namespace detail

// Handle to a tween or a sequence. Copies name the same tween; every call is
// safe (and does nothing) once the tween was killed or completed and freed.
//
// A tween waits for its delay, then runs `duration` seconds of game time (or
// real time with SetUpdate(true)) per loop. Start values are read when the
// delay is over, not when the tween is made. A tween made during a frame
// starts moving in the next frame's tween phase, so a 0.3 s tween made in an
// Update ends together with a 0.3 s Invoke made there. Completed tweens are
// killed unless SetAutoKill(false).
class Tween {
 public:
  using Callback = std::function<void()>;

  Tween() = default;
  explicit Tween(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

  // Not killed (playing, paused or waiting for its delay).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  explicit operator bool() const { return IsActive(); }
  // Seconds of one loop (without the delay); all loops with `include_loops`
  // (infinite loops: -1).
  float Duration(bool include_loops = true) const;
  // Seconds played since the delay ended, over all loops.
  float Elapsed() const;
  int CompletedLoops() const;
  const void* Target() const;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops -1: forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: real (unscaled) time.
  Tween& SetUpdate(bool unscaled);
  // The end value is added to the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetAutoKill(bool auto_kill);
  Tween& SetTarget(const void* target);
  Tween& SetId(std::string id);
  Tween& OnStart(Callback fn);
  Tween& OnUpdate(Callback fn);
  Tween& OnStepComplete(Callback fn);
  Tween& OnComplete(Callback fn);
  Tween& OnKill(Callback fn);

  // Stops the tween; with `complete` it jumps to its end first (callbacks run).
  void Kill(bool complete = false);
  // Jumps to the end (OnComplete runs).
  void Complete();
  void Pause();
  void Play();
  // Back to the start (delay included) and playing.
  void Restart();
  // To `seconds` after the delay (loops included).
  void Goto(float seconds, bool and_play = false);

  bool operator==(const Tween& o) const { return core_ == o.core_; }
  const std::shared_ptr<detail::Core>& core() const { return core_; }

 protected:
  std::shared_ptr<detail::Core> core_;
};

// A timeline of tweens and callbacks that plays as one tween (linear ease by
// default). A tween added to a sequence is taken out of the global list and
// belongs to the sequence; its delay shifts it on the timeline.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::Core> core) : Tween(std::move(core)) {}

  // After everything added so far.
  Sequence& Append(Tween t);
  // At the start of the last appended item.
  Sequence& Join(Tween t);
  Sequence& Insert(float at, Tween t);
  // Everything added so far moves later by t's length.
  Sequence& Prepend(Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(Callback fn);
  Sequence& InsertCallback(float at, Callback fn);

 private:
  detail::SequenceCore* seq() const;
};

Sequence NewSequence();

// ---- value tweens with a getter and a setter (float, and the types in
// value_tween.h). `target` is the key that Kill(target) finds; `alive`, when
// given, is asked each frame and kills the tween once it says false.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
// A plain timer: calls `fn` after `seconds` (a tween with no value).
Tween DelayedCall(float seconds, Tween::Callback fn, bool unscaled = false);

// ---- the running set
// Advances every playing tween: `dt` game seconds, `unscaled_dt` real seconds.
void Update(float dt, float unscaled_dt);
// Kills the tweens whose target is `target`; returns how many.
int Kill(const void* target, bool complete = false);
int KillById(const std::string& id, bool complete = false);
void KillAll(bool complete = false);
bool IsTweening(const void* target);
int ActiveCount();

}  // namespace engine::tween
