#pragma once
// Internal tween state; include tween.h to use tweens.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween.h"

namespace engine::tween::detail {

class Core : public std::enable_shared_from_this<Core> {
 public:
  virtual ~Core() = default;

  double duration = 0;
  double delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;
  LoopType loop_type = LoopType::Restart;
  bool unscaled = false;
  bool relative = false;
  bool auto_kill = true;
  const void* target = nullptr;
  std::function<bool()> alive;
  std::string id;
  Tween::Callback on_start, on_update, on_step_complete, on_complete, on_kill;

  bool killed = false;
  bool paused = false;
  bool started_up = false;
  bool complete = false;
  bool in_sequence = false;
  double delay_elapsed = 0;
  double elapsed = 0;
  int completed_loops = 0;
  int last_loop_seen_ = 0;
  bool skip_first_update = true;  // made during a frame, before its tween phase

  virtual double LoopDuration() const { return duration; }
  double TotalDuration() const;  // -1 forever
  // Moves to `t` seconds after the delay; runs callbacks on the way.
  void GotoElapsed(double t);
  // Back to before the start without callbacks (sequence loops).
  virtual void Rewind();
  void DoKill();

 protected:
  virtual void Startup() {}
  virtual void Apply(float eased, int loop_index) {}
};

class CallbackCore;

class SequenceCore final : public Core {
 public:
  SequenceCore() { ease = Ease::Linear; }
  struct Item {
    double at = 0;
    std::shared_ptr<Core> tween;  // or null for a callback
    Tween::Callback callback;
  };
  std::vector<Item> items;
  double end = 0;
  double last_append_at = 0;
  double last_pos = -1;
  int last_loop = 0;

  double LoopDuration() const override { return end; }
  void Add(double at, std::shared_ptr<Core> t);
  void Rewind() override;

 protected:
  void Apply(float eased, int loop_index) override;
};

// A value driven from its start (read when the delay ends) to `end`.
// T needs T + T, T - T and T * float.
template <class T>
class ValueCore final : public Core {
 public:
  std::function<T()> get;
  std::function<void(T)> set;
  T start{}, end{};

 protected:
  void Startup() override {
    if (get) start = get();
    if (relative) end = start + end;
  }
  void Apply(float e, int loop_index) override {
    if (!set) return;
    T from = start, to = end;
    if (loop_type == LoopType::Incremental) {
      from = start + (end - start) * static_cast<float>(loop_index);
      to = from + (end - start);
    }
    set(from + (to - from) * e);
  }
};

// Registers a new tween with the running set.
void Register(const std::shared_ptr<Core>& core);
// Tells whether "now" is inside a frame before its tween phase (a tween made
// then waits for the next frame). Without it, every new tween waits for one update.
void SetFrameQuery(std::function<bool()> before_tween_phase);
// Takes a tween out of the running set (it joined a sequence).
void Unregister(const std::shared_ptr<Core>& core);

}  // namespace engine::tween::detail
