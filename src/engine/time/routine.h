#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class Engine;

// Anything a routine can wait for that says itself when it is done (an HTTP
// request, a content load). It must outlive the wait.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual bool IsDone() const = 0;
};

// What a routine can co_await:
//   co_await engine::NextFrame{};          resume in the next frame
//   co_await engine::WaitSeconds{0.5};     game time (scaled)
//   co_await engine::WaitRealSeconds{0.5}; unscaled time
//   co_await engine::WaitUntil{pred};      first frame where pred() is true
//   co_await someWaitable;                 first frame where IsDone()
//   co_await OtherRoutine();               runs it now, resumes when it ends
//   co_await handle;                       a routine started elsewhere ends
// Every wait resumes in a later frame's routine phase, never the same frame
// (awaiting a nested routine that finishes without waiting goes straight on).
struct NextFrame {};
struct WaitSeconds { double seconds = 0; };
struct WaitRealSeconds { double seconds = 0; };
struct WaitUntil { std::function<bool()> ready; };

class RoutineHandle;
class RoutineScheduler;

namespace detail {
struct RoutineTask;
}

// A resumable routine: a C++20 coroutine returning engine::Routine. It does
// nothing until passed to Component::StartRoutine (or awaited by another
// routine). Write routines as member functions or free functions taking
// their inputs by value; a capturing lambda's captures die with the lambda.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  RoutineTask* task;
  int kind;
  double seconds;
  std::function<bool()> ready;
  WaitAwaiter(RoutineTask* t, int k, double s = 0, std::function<bool()> r = {})
      : task(t), kind(k), seconds(s), ready(std::move(r)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return child.Done(); }
  std::coroutine_handle<> await_suspend(Routine::Handle parent);
  void await_resume();
};
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::promise_type {
  detail::RoutineTask* task = nullptr;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  detail::FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  detail::WaitAwaiter await_transform(NextFrame);
  detail::WaitAwaiter await_transform(WaitSeconds w);
  detail::WaitAwaiter await_transform(WaitRealSeconds w);
  detail::WaitAwaiter await_transform(WaitUntil w);
  detail::WaitAwaiter await_transform(const Waitable& w);
  detail::WaitAwaiter await_transform(const RoutineHandle& h);
  detail::ChildAwaiter await_transform(Routine&& child) { return detail::ChildAwaiter{std::move(child)}; }
};

// Names a started routine; empty once it ended or was stopped. It is itself
// a Waitable, so joins can wait on several.
class RoutineHandle : public Waitable {
 public:
  RoutineHandle() = default;
  bool IsDone() const override;
  bool IsRunning() const { return !IsDone(); }
  explicit operator bool() const { return IsRunning(); }

 private:
  friend class RoutineScheduler;
  friend class Routine;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> t) : task_(std::move(t)) {}
  std::weak_ptr<detail::RoutineTask> task_;
};

namespace detail {
enum WaitKind { kNone, kFrame, kSeconds, kRealSeconds, kUntil };

struct RoutineTask {
  std::uint64_t id = 0;
  Ref<Component> owner;
  Component* ownerRaw = nullptr;
  Routine root;
  std::coroutine_handle<> leaf;
  RoutineScheduler* scheduler = nullptr;
  WaitKind kind = kNone;
  std::int64_t waitFrame = 0;
  double until = 0;
  std::function<bool()> ready;
  bool running = false;
  bool stopped = false;
  bool finished = false;
};
}  // namespace detail

// Runs started routines once per frame, in start order.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
  ~RoutineScheduler();
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const RoutineHandle& h);
  void StopAll(Component* owner);
  void RunFrame();
  void Clear();
  std::size_t Count() const { return tasks_.size(); }

  // Used by the awaiters.
  void BeginWait(detail::RoutineTask* task, std::coroutine_handle<> leaf, int kind, double seconds,
                 std::function<bool()> ready);

 private:
  void Resume(const std::shared_ptr<detail::RoutineTask>& t);
  void Finish(detail::RoutineTask& t);
  bool Ready(const detail::RoutineTask& t) const;

  Engine& engine_;
  std::vector<std::shared_ptr<detail::RoutineTask>> tasks_;
  std::uint64_t nextId_ = 1;
  bool runningFrame_ = false;
};

}  // namespace engine
