/*
 * Runs coroutines as tasks owned by components. Start runs a routine up to its first wait; a wait
 * passes through await_transform to BeginWait, which records what the task waits for. RunFrame
 * then tests waiting tasks with Ready and continues those that pass through Resume. Awaiting a
 * child routine switches to its frame within the same task. Tasks end in Finish, which destroys
 * their frames.
 */
#include "engine/time/routine.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/log/log.h"

namespace engine {
namespace {
// Clock totals add up frame steps and can land just short: a deadline of 0.5 counts as reached at
// 0.4999995.
constexpr double kEpsilon = 1e-6;
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    // Emptied so that the frame has one owner; otherwise both destructors would destroy it.
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
  task->scheduler->BeginWait(task, h, kind, seconds, std::move(ready));
}

std::coroutine_handle<> detail::ChildAwaiter::await_suspend(Routine::Handle parent) {
  auto& p = child.handle().promise();
  // The child shares the parent's task, so waits inside it are recorded there. Returning its
  // handle starts it at once, and continuation later leads back to the parent.
  p.task = parent.promise().task;
  p.continuation = parent;
  return child.handle();
}

void detail::ChildAwaiter::await_resume() {
  if (child.Valid() && child.handle().promise().error) std::rethrow_exception(child.handle().promise().error);
}

std::coroutine_handle<> detail::FinalAwaiter::await_suspend(Routine::Handle h) noexcept {
  // A finished child hands control to the waiting parent. A root has none, so control returns to
  // Resume.
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

detail::WaitAwaiter Routine::promise_type::await_transform(NextFrame) { return {task, detail::kFrame}; }
detail::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
  return {task, detail::kSeconds, w.seconds};
}
detail::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
  return {task, detail::kRealSeconds, w.seconds};
}
detail::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  return {task, detail::kUntil, 0, std::move(w.ready)};
}
detail::WaitAwaiter Routine::promise_type::await_transform(const Waitable& w) {
  // Held by reference, so the Waitable must live until the wait ends.
  return {task, detail::kUntil, 0, [&w] { return w.IsDone(); }};
}
detail::WaitAwaiter Routine::promise_type::await_transform(const RoutineHandle& h) {
  return {task, detail::kUntil, 0, [h] { return h.IsDone(); }};
}

bool RoutineHandle::IsDone() const {
  auto t = task_.lock();
  return !t || t->finished;
}

// ---- scheduler

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.Valid() || routine.Done()) return {};
  if (!owner || !owner->IsAlive() || !owner->GetNode() || !owner->GetNode()->ActiveInHierarchy()) {
    log::Error(fmt::format("StartRoutine: {} is not on an active node; the routine does not run",
                           owner ? owner->TypeName() : std::string("no component")));
    return {};
  }
  auto t = std::make_shared<detail::RoutineTask>();
  t->id = nextId_++;
  t->owner = Ref<Component>(owner);
  t->ownerRaw = owner;
  t->scheduler = this;
  t->root = std::move(routine);
  t->leaf = t->root.handle();
  t->root.handle().promise().task = t.get();
  ++owner->routineCount_;
  tasks_.push_back(t);
  RoutineHandle h{std::weak_ptr<detail::RoutineTask>(t)};
  // Runs the first part before Start returns, so the routine may already be finished when the
  // caller gets the handle.
  Resume(t);
  return h;
}

void RoutineScheduler::BeginWait(detail::RoutineTask* task, std::coroutine_handle<> leaf, int kind, double seconds,
                                 std::function<bool()> ready) {
  // The innermost suspended coroutine, so Resume continues a nested child rather than the root.
  task->leaf = leaf;
  task->kind = static_cast<detail::WaitKind>(kind);
  task->waitFrame = engine_.GetClock().FrameCount();
  if (kind == detail::kSeconds)
    task->until = engine_.GetClock().Time() + seconds;
  else if (kind == detail::kRealSeconds)
    task->until = engine_.GetClock().UnscaledTime() + seconds;
  task->ready = std::move(ready);
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineTask>& t) {
  // Cleared before resuming, because the coroutine may record its next wait during resume().
  t->kind = detail::kNone;
  t->ready = nullptr;
  t->running = true;
  t->leaf.resume();
  t->running = false;
  if (t->root.Done()) {
    if (auto err = t->root.handle().promise().error) LogCallbackFailure("routine", t->owner.Get(), err);
    Finish(*t);
  } else if (t->stopped) {
    Finish(*t);
  }
}

void RoutineScheduler::Finish(detail::RoutineTask& t) {
  if (t.finished) return;
  // Set before the frames are destroyed, so a destructor in them that stops this routine finds it
  // finished, and the owner's count drops once.
  t.finished = true;
  t.stopped = true;
  if (Component* c = t.owner.Get()) --c->routineCount_;
  // Destroys the coroutine frames (and any nested routine they await).
  Routine dead = std::move(t.root);
  t.ready = nullptr;
}

bool RoutineScheduler::Ready(const detail::RoutineTask& t) const {
  const Clock& clock = engine_.GetClock();
  // A wait lasts until a later frame, even one of zero seconds.
  if (clock.FrameCount() <= t.waitFrame) return false;
  switch (t.kind) {
    case detail::kFrame: return true;
    case detail::kSeconds: return clock.Time() + kEpsilon >= t.until;
    case detail::kRealSeconds: return clock.UnscaledTime() + kEpsilon >= t.until;
    case detail::kUntil: return t.ready && t.ready();
    default: return false;
  }
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
  auto t = h.task_.lock();
  if (!t || t->finished) return;
  t->stopped = true;
  // A running routine must not have its frame destroyed under it; Resume finishes it once it
  // suspends.
  if (!t->running) Finish(*t);
}

void RoutineScheduler::StopAll(Component* owner) {
  auto snapshot = tasks_;
  for (auto& t : snapshot) {
    if (t->finished || t->ownerRaw != owner) continue;
    t->stopped = true;
    if (!t->running) Finish(*t);
  }
  if (!runningFrame_) std::erase_if(tasks_, [](auto& t) { return t->finished; });
}

void RoutineScheduler::RunFrame() {
  runningFrame_ = true;
  // Copied, because resumed routines may start others and change tasks_. Those new ones are first
  // tested in the next frame.
  auto snapshot = tasks_;
  for (auto& t : snapshot) {
    if (t->finished || t->stopped) continue;
    Component* owner = t->owner.Get();
    if (!owner) {
      Finish(*t);
      continue;
    }
    if (!owner->IsAlive()) continue;
    bool ready = false;
    // The wait condition may run caller code; if that fails, the routine ends instead of failing
    // again each frame.
    if (!SafeCall("routine wait", owner, [&] { ready = Ready(*t); })) {
      Finish(*t);
      continue;
    }
    if (ready) Resume(t);
  }
  runningFrame_ = false;
  std::erase_if(tasks_, [](auto& t) { return t->finished; });
}

void RoutineScheduler::Clear() {
  auto snapshot = tasks_;
  for (auto& t : snapshot)
    if (!t->running) Finish(*t);
  std::erase_if(tasks_, [](auto& t) { return t->finished; });
}

}  // namespace engine
