/*
 * Runs tweens: a registry of shared cores, the playback of one core, sequences made of cores, and
 * the handles callers hold. New cores wait in pending until Update moves them to active, uses up
 * their delay, then calls GotoElapsed, which turns time into a loop index and an eased fraction,
 * applies it and fires callbacks. A core added to a sequence leaves the registry and is driven by
 * the sequence's Apply instead. Killing a core sets a flag and fires on_kill; Update sweeps
 * flagged cores out afterwards. The registry is one unlocked static, so calls belong on one
 * thread.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/tween/core.h"

namespace engine::tween {
namespace detail {
namespace {

constexpr double kEps = 1e-6;

// A throwing callback is logged and swallowed, so it cannot cut short the Update loop over the
// other tweens.
void Fire(const Tween::Callback& fn, const char* what) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    log::Error(std::string("tween ") + what + " callback failed: " + e.what());
  } catch (...) {
    log::Error(std::string("tween ") + what + " callback failed");
  }
}

struct Running {
  std::vector<std::shared_ptr<Core>> active;
  std::vector<std::shared_ptr<Core>> pending;
  std::function<bool()> before_tween_phase;
};

Running& R() {
  static Running r;
  return r;
}

// Length of a nested item on its sequence's timeline.
double SpanInSequence(const Core& c) {
  double loop = c.LoopDuration();
  // Delay 0.5, duration 1 and 3 loops give 3.5; endless loops count as one, matching GotoElapsed.
  int n = c.loops < 0 ? 1 : std::max(1, c.loops);
  return c.delay + loop * n;
}

}  // namespace

double Core::TotalDuration() const {
  if (loops < 0) return -1;
  return LoopDuration() * std::max(1, loops);
}

// `t` is clamped to the total. The steps keep a fixed order: startup, value, on_update, one
// on_step_complete per finished loop, on_complete. User code run on the way may kill the tween,
// hence the repeated killed checks.
void Core::GotoElapsed(double t) {
  if (killed) return;
  double loop_len = LoopDuration();
  double total = TotalDuration();
  if (in_sequence && total < 0) total = loop_len;  // nested infinite loops play once
  if (t < 0) t = 0;
  if (total >= 0 && t > total) t = total;
  if (!started_up) {
    started_up = true;
    Startup();
    Fire(on_start, "start");
    if (killed) return;
  }
  int max_loops = total < 0 ? -1 : (loops < 0 ? 1 : std::max(1, loops));
  int loop_index;
  double local;
  bool at_end = total >= 0 && t >= total - kEps;
  // The end must stay in the last loop: with 2 loops of 1 s, t = 2 would give index 2 by division,
  // but here gives index 1 at local 1. Under Yoyo that becomes fraction 0, back at the start.
  if (at_end) {
    loop_index = max_loops - 1;
    local = loop_len;
  } else if (loop_len <= 0) {
    loop_index = 0;
    local = 0;
  } else {
    loop_index = static_cast<int>(std::floor((t + kEps) / loop_len));
    local = t - loop_index * loop_len;
    // The slack can push a t just short of an edge into the next loop, making local slightly
    // negative.
    if (local < 0) local = 0;
  }
  int prev_done = completed_loops;
  elapsed = t;
  // Restart loops put a sequence's items back before the new loop; for a plain value Rewind does
  // nothing.
  if (loop_type == LoopType::Restart && loop_index > last_loop_seen_) Rewind();
  last_loop_seen_ = loop_index;
  float frac = loop_len <= 0 ? 1.0f : static_cast<float>(std::clamp(local / loop_len, 0.0, 1.0));
  if (loop_type == LoopType::Yoyo && (loop_index % 2) == 1) frac = 1 - frac;
  Apply(Evaluate(ease, frac), loop_index);
  if (killed) return;
  Fire(on_update, "update");
  completed_loops = at_end ? max_loops : loop_index;
  // A long frame can cross several loops: going from 1 to 3 finished loops fires the step callback
  // twice.
  for (int i = prev_done; i < completed_loops && !killed; ++i) Fire(on_step_complete, "step");
  if (at_end && !complete && !killed) {
    complete = true;
    Fire(on_complete, "complete");
  }
}

void Core::Rewind() {}

void Core::DoKill() {
  if (killed) return;
  // The flag is set first, so a Kill from inside on_kill returns at once.
  killed = true;
  Fire(on_kill, "kill");
}

// `end` is worked out here from the tween's current delay and loops, so set those before adding
// it. Null or killed tweens are ignored.
void SequenceCore::Add(double at, std::shared_ptr<Core> t) {
  if (!t || t->killed) return;
  Unregister(t);
  t->in_sequence = true;
  Item it;
  it.at = at;
  it.tween = t;
  items.push_back(std::move(it));
  end = std::max(end, at + SpanInSequence(*items.back().tween));
  last_append_at = at;
}

void SequenceCore::Rewind() {
  // Backwards, so that when several items drive one value the earliest added writes last and its
  // start value stays.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->tween || !it->tween->started_up) continue;
    it->tween->complete = false;
    it->tween->Rewind();
    it->tween->GotoElapsed(0);
    // GotoElapsed(0) already completes a zero-length item, so the flags are cleared again.
    it->tween->complete = false;
    it->tween->completed_loops = 0;
  }
  // Below any position, so a callback at time 0 passes last_pos < it.at again.
  last_pos = -1;
}

void SequenceCore::Apply(float eased, int loop_index) {
  double pos = eased * end;
  bool forward = pos >= last_pos;
  auto visit = [&](Item& it) {
    if (killed) return;
    if (!it.tween) {
      // Callbacks fire only when time moves forward past them, so a Yoyo loop running back stays
      // silent.
      if (forward && last_pos < it.at && it.at <= pos + kEps) Fire(it.callback, "sequence");
      return;
    }
    Core& c = *it.tween;
    double local = pos - it.at - c.delay;
    // An item not yet reached is left alone, so its start value is read when its turn comes, after
    // earlier items have moved it.
    if (pos + kEps < it.at + c.delay && !c.started_up) return;
    double span = SpanInSequence(c) - c.delay;
    local = std::clamp(local, 0.0, span);
    // Going back into a finished item lets it complete again on the next forward pass.
    if (!forward && c.complete && local < span - kEps) c.complete = false;
    c.GotoElapsed(local);
  };
  if (forward)
    for (auto& it : items) visit(it);
  else
    for (auto it = items.rbegin(); it != items.rend(); ++it) visit(*it);
  last_pos = pos;
}

void Register(const std::shared_ptr<Core>& core) {
  core->skip_first_update = !R().before_tween_phase || R().before_tween_phase();
  R().pending.push_back(core);
}

void SetFrameQuery(std::function<bool()> q) { R().before_tween_phase = std::move(q); }

void Unregister(const std::shared_ptr<Core>& core) {
  auto drop = [&](std::vector<std::shared_ptr<Core>>& v) {
    v.erase(std::remove(v.begin(), v.end(), core), v.end());
  };
  drop(R().active);
  drop(R().pending);
}

namespace {

// Has no value and zero duration, so its first GotoElapsed after the delay completes it.
class CallbackOnly final : public Core {};

}  // namespace
}  // namespace detail

using detail::Core;

// ---- handle

bool Tween::IsActive() const { return core_ && !core_->killed; }
bool Tween::IsPlaying() const { return IsActive() && !core_->paused && !core_->complete; }
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration(bool include_loops) const {
  if (!core_) return 0;
  if (!include_loops) return static_cast<float>(core_->LoopDuration());
  return static_cast<float>(core_->TotalDuration());
}
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->elapsed) : 0; }
int Tween::CompletedLoops() const { return core_ ? core_->completed_loops : 0; }
const void* Tween::Target() const { return core_ ? core_->target : nullptr; }

// Setters on an empty handle do nothing but still return it, so chains need no null check.
#define TWEEN_SET(expr) \
  if (core_) {          \
    expr;               \
  }                     \
  return *this

Tween& Tween::SetEase(Ease ease) { TWEEN_SET(core_->ease = ease); }
Tween& Tween::SetDelay(float s) { TWEEN_SET(core_->delay = std::max(0.0f, s)); }
Tween& Tween::SetLoops(int loops, LoopType type) {
  TWEEN_SET(core_->loops = loops < 0 ? -1 : std::max(1, loops); core_->loop_type = type);
}
Tween& Tween::SetUpdate(bool unscaled) { TWEEN_SET(core_->unscaled = unscaled); }
Tween& Tween::SetRelative(bool r) { TWEEN_SET(core_->relative = r); }
Tween& Tween::SetAutoKill(bool k) { TWEEN_SET(core_->auto_kill = k); }
Tween& Tween::SetTarget(const void* t) { TWEEN_SET(core_->target = t); }
Tween& Tween::SetId(std::string id) { TWEEN_SET(core_->id = std::move(id)); }
Tween& Tween::OnStart(Callback fn) { TWEEN_SET(core_->on_start = std::move(fn)); }
Tween& Tween::OnUpdate(Callback fn) { TWEEN_SET(core_->on_update = std::move(fn)); }
Tween& Tween::OnStepComplete(Callback fn) { TWEEN_SET(core_->on_step_complete = std::move(fn)); }
Tween& Tween::OnComplete(Callback fn) { TWEEN_SET(core_->on_complete = std::move(fn)); }
Tween& Tween::OnKill(Callback fn) { TWEEN_SET(core_->on_kill = std::move(fn)); }
#undef TWEEN_SET

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  // Callbacks may reset this handle, so a local reference keeps the core alive.
  auto keep = core_;
  if (complete && keep->TotalDuration() >= 0) keep->GotoElapsed(keep->TotalDuration());
  keep->DoKill();
}

void Tween::Complete() {
  if (!IsActive() || core_->TotalDuration() < 0) return;
  auto keep = core_;
  keep->delay_elapsed = keep->delay;
  keep->GotoElapsed(keep->TotalDuration());
  if (keep->auto_kill && !keep->in_sequence) keep->DoKill();
}

void Tween::Pause() {
  if (IsActive()) core_->paused = true;
}
void Tween::Play() {
  if (IsActive()) core_->paused = false;
}

// Does nothing once the tween is killed, so replaying a finished tween needs SetAutoKill(false).
void Tween::Restart() {
  if (!IsActive()) return;
  auto keep = core_;
  keep->Rewind();
  // Before startup, GotoElapsed would read the start value before the delay has run.
  if (keep->started_up) {
    keep->complete = false;
    keep->GotoElapsed(0);
  }
  keep->complete = false;
  keep->completed_loops = 0;
  keep->delay_elapsed = 0;
  keep->elapsed = 0;
  keep->paused = false;
}

void Tween::Goto(float seconds, bool and_play) {
  if (!IsActive()) return;
  auto keep = core_;
  keep->delay_elapsed = keep->delay;
  if (seconds < keep->elapsed) {
    keep->complete = false;
    keep->Rewind();
  }
  keep->GotoElapsed(seconds);
  keep->paused = !and_play;
}

// ---- sequence

detail::SequenceCore* Sequence::seq() const {
  return core_ && !core_->killed ? static_cast<detail::SequenceCore*>(core_.get()) : nullptr;
}

Sequence& Sequence::Append(Tween t) {
  if (auto* s = seq()) s->Add(s->end, t.core());
  return *this;
}
// Append 1 s, Join 2 s: both start at 0 and end becomes 2, so the next Append starts at 2.
Sequence& Sequence::Join(Tween t) {
  if (auto* s = seq()) s->Add(s->last_append_at, t.core());
  return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
  if (auto* s = seq()) {
    // Insert must not change what a later Join lines up with.
    double keep = s->last_append_at;
    s->Add(std::max(0.0f, at), t.core());
    s->last_append_at = keep;
  }
  return *this;
}
Sequence& Sequence::Prepend(Tween t) {
  auto* s = seq();
  if (!s || !t.core() || t.core()->killed) return *this;
  double shift = detail::SpanInSequence(*t.core());
  for (auto& it : s->items) it.at += shift;
  s->end += shift;
  s->last_append_at += shift;
  double keep = s->last_append_at;
  s->Add(0, t.core());
  s->last_append_at = keep;
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq()) s->end += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq()) {
    double d = std::max(0.0f, seconds);
    for (auto& it : s->items) it.at += d;
    s->end += d;
    s->last_append_at += d;
  }
  return *this;
}
Sequence& Sequence::AppendCallback(Callback fn) {
  if (auto* s = seq()) {
    detail::SequenceCore::Item it;
    it.at = s->end;
    it.callback = std::move(fn);
    s->items.push_back(std::move(it));
  }
  return *this;
}
Sequence& Sequence::InsertCallback(float at, Callback fn) {
  if (auto* s = seq()) {
    detail::SequenceCore::Item it;
    it.at = std::max(0.0f, at);
    it.callback = std::move(fn);
    s->end = std::max(s->end, it.at);
    s->items.push_back(std::move(it));
  }
  return *this;
}

Sequence NewSequence() {
  auto c = std::make_shared<detail::SequenceCore>();
  detail::Register(c);
  return Sequence(c);
}

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  auto c = std::make_shared<detail::ValueCore<float>>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->end = end;
  c->duration = std::max(0.0f, duration);
  detail::Register(c);
  return Tween(c);
}

Tween DelayedCall(float seconds, Tween::Callback fn, bool unscaled) {
  auto c = std::make_shared<detail::CallbackOnly>();
  c->delay = std::max(0.0f, seconds);
  c->ease = Ease::Linear;
  c->unscaled = unscaled;
  c->on_complete = std::move(fn);
  detail::Register(c);
  return Tween(c);
}

// ---- running set

void Update(float dt, float unscaled_dt) {
  auto& r = detail::R();
  // Tweens made between frames move in this one; those made earlier in this frame wait.
  std::vector<std::shared_ptr<Core>> waiting;
  for (auto& c : r.pending) {
    if (c->skip_first_update) waiting.push_back(c);
    else r.active.push_back(c);
  }
  r.pending = std::move(waiting);
  auto list = r.active;  // callbacks may add or kill tweens
  for (auto& c : list) {
    if (c->killed || c->in_sequence) continue;
    // Asked before the paused check, so a paused tween still dies with its target.
    if (c->alive && !c->alive()) {
      c->DoKill();
      continue;
    }
    if (c->paused || c->complete) continue;
    double step = c->unscaled ? unscaled_dt : dt;
    if (c->delay_elapsed < c->delay) {
      c->delay_elapsed += step;
      if (c->delay_elapsed + 1e-6 < c->delay) continue;
      // Time left over goes into the value: delay 0.5, 0.4 waited and a step of 0.2 leave 0.1.
      step = std::max(0.0, c->delay_elapsed - c->delay);
      c->delay_elapsed = c->delay;
    }
    c->GotoElapsed(c->elapsed + step);
    if (c->complete && c->auto_kill) c->DoKill();
  }
  auto& a = r.active;
  a.erase(std::remove_if(a.begin(), a.end(),
                         [](const std::shared_ptr<Core>& c) { return c->killed || c->in_sequence; }),
          a.end());
  // Tweens registered by callbacks above join the held-back ones and first move in the next
  // Update.
  for (auto& c : r.pending)
    if (!c->killed && !c->in_sequence) a.push_back(c);
  r.pending.clear();
}

namespace {
template <class Pred>
int KillWhere(Pred pred, bool complete) {
  auto& r = detail::R();
  // Collected first, since kill callbacks may register tweens and reallocate the lists being
  // walked.
  std::vector<std::shared_ptr<Core>> hit;
  for (auto* v : {&r.active, &r.pending})
    for (auto& c : *v)
      if (!c->killed && !c->in_sequence && pred(*c)) hit.push_back(c);
  for (auto& c : hit) Tween(c).Kill(complete);
  return static_cast<int>(hit.size());
}
}  // namespace

int Kill(const void* target, bool complete) {
  // Tweens without a target hold null, so a null here would match them all.
  if (!target) return 0;
  return KillWhere([&](const Core& c) { return c.target == target; }, complete);
}
int KillById(const std::string& id, bool complete) {
  return KillWhere([&](const Core& c) { return c.id == id; }, complete);
}
void KillAll(bool complete) {
  KillWhere([](const Core&) { return true; }, complete);
  // Also drops tweens that the kill callbacks registered.
  detail::R().active.clear();
  detail::R().pending.clear();
}
// Paused tweens count; completed ones kept by SetAutoKill(false) do not, though ActiveCount
// includes them.
bool IsTweening(const void* target) {
  auto& r = detail::R();
  for (auto* v : {&r.active, &r.pending})
    for (auto& c : *v)
      if (!c->killed && !c->in_sequence && c->target == target && !c->complete) return true;
  return false;
}
int ActiveCount() {
  auto& r = detail::R();
  int n = 0;
  for (auto* v : {&r.active, &r.pending})
    for (auto& c : *v)
      if (!c->killed && !c->in_sequence) ++n;
  return n;
}

}  // namespace engine::tween
