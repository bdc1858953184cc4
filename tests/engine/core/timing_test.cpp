// Routine and delayed-call timing at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::Node;

// Empty component: routines and delayed calls are started on a component, so the tests only need
// one that does nothing itself.
struct Host : engine::Component {};

// Takes no engine argument, so each test constructs its Engine before calling this.
Host* MakeHost(const char* name = "host") { return Node::Create(name)->AddComponent<Host>(); }

std::int64_t Frame() { return engine::Time::FrameCount(); }

// Logs the frame number once at the start and once after each wait, so n waits leave n + 1
// entries. The log is held by reference and must outlive the routine.
engine::Routine WaitFrames(std::vector<std::int64_t>& log, int n) {
  log.push_back(Frame());
  for (int i = 0; i < n; ++i) {
    co_await engine::NextFrame{};
    log.push_back(Frame());
  }
}

TEST(Routine, RunsToFirstWaitWithinStartThenOncePerFrame) {
  Engine e;
  e.StepFrames(1);
  Host* h = MakeHost();
  std::vector<std::int64_t> log;
  auto handle = h->StartRoutine(WaitFrames(log, 3));
  // The body has already run to its first wait inside StartRoutine, so frame 1 is logged before
  // another frame is stepped.
  EXPECT_EQ(log, (std::vector<std::int64_t>{1}));
  EXPECT_TRUE(handle.IsRunning());
  // Five frames for three waits: frames 2, 3 and 4 each add an entry, and the spare frame shows
  // that an ended routine is not resumed.
  e.StepFrames(5);
  EXPECT_EQ(log, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(handle.IsDone());
}

engine::Routine WaitTime(double& resumedAt, double seconds) {
  co_await engine::WaitSeconds{seconds};
  resumedAt = engine::Time::Now();
}

TEST(Routine, WaitSecondsUsesScaledGameTime) {
  Engine e;
  Host* h = MakeHost();
  // Game time is not negative here, so -1 marks "not resumed yet" until WaitTime overwrites it.
  double at = -1;
  h->StartRoutine(WaitTime(at, 0.5));
  e.Step(0.25);
  EXPECT_LT(at, 0);
  e.GetClock().SetTimeScale(0.5);  // the remaining 0.25 s of game time take 0.5 s
  // At half scale 0.4 s adds 0.2 s of game time, 0.45 in total and still short of 0.5. The next
  // 0.1 s adds the last 0.05.
  e.Step(0.4);
  EXPECT_LT(at, 0);
  e.Step(0.1);
  EXPECT_NEAR(at, 0.5, 1e-6);
}

engine::Routine Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await engine::NextFrame{};
  log.push_back("child end");
}

engine::Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent start");
  co_await Child(log);
  log.push_back("parent after child");
}

// Starting the parent also runs the child up to its own wait. One frame then finishes the child
// and resumes the parent in that same frame, with no extra frame lost on the hand-over.
TEST(Routine, AwaitingAnotherRoutineResumesWhenItEnds) {
  Engine e;
  Host* h = MakeHost();
  std::vector<std::string> log;
  h->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  e.StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
}

// Condition under the test's control: a routine awaiting it stays suspended while IsDone returns
// false.
struct Flag : engine::Waitable {
  bool done = false;
  bool IsDone() const override { return done; }
};

engine::Routine WaitFlag(Flag& f, bool& resumed) {
  co_await f;
  resumed = true;
}

TEST(Routine, WaitsForAWaitableAndStopsWithDeactivation) {
  Engine e;
  Host* h = MakeHost();
  Flag f;
  bool resumed = false;
  h->StartRoutine(WaitFlag(f, resumed));
  e.StepFrames(3);
  EXPECT_FALSE(resumed);
  f.done = true;
  e.StepFrames(1);
  EXPECT_TRUE(resumed);

  Flag g;
  bool second = false;
  auto handle = h->StartRoutine(WaitFlag(g, second));
  // Deactivating the node ends the routine rather than pausing it. Setting the flag and
  // reactivating the node afterwards must therefore not bring it back.
  h->GetNode()->SetActive(false);
  EXPECT_TRUE(handle.IsDone());
  g.done = true;
  h->GetNode()->SetActive(true);
  e.StepFrames(2);
  EXPECT_FALSE(second);
  // Not on an active node: refused.
  h->GetNode()->SetActive(false);
  EXPECT_TRUE(h->StartRoutine(WaitFlag(g, second)).IsDone());
}

// Counts one step inside StartRoutine and a second in the next frame, then throws from that
// resumed step, so the exception surfaces while the engine is running its routines.
engine::Routine Throws(int& steps) {
  ++steps;
  co_await engine::NextFrame{};
  ++steps;
  throw std::runtime_error("boom");
}

TEST(Routine, ThrowingStepEndsOnlyThatRoutine) {
  Engine e;
  Host* h = MakeHost();
  int steps = 0;
  std::vector<std::int64_t> log;
  auto bad = h->StartRoutine(Throws(steps));
  // Started after the throwing routine, so it shows that the exception does not cut off the
  // others: its start and three waits still give four entries.
  auto good = h->StartRoutine(WaitFrames(log, 3));
  e.StepFrames(4);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(bad.IsDone());
  EXPECT_EQ(log.size(), 4u);
}

TEST(Invoke, DelayRepeatAndCatchUp) {
  Engine e;
  Host* h = MakeHost();
  std::vector<double> once, rep;
  h->Invoke("Once", 0.1, [&] { once.push_back(engine::Time::Now()); });
  h->InvokeRepeating("Tick", 0, 0.1, [&] { rep.push_back(engine::Time::Now()); });
  EXPECT_TRUE(h->IsInvoking("Once"));
  e.StepFrames(1);  // repeating with no delay fires in the first frame
  EXPECT_EQ(rep.size(), 1u);
  e.Step(0.1);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_NEAR(once[0], 0.1, 1e-6);
  EXPECT_FALSE(h->IsInvoking("Once"));
  EXPECT_EQ(rep.size(), 2u);
  // One long frame of 0.35 s: three periods elapsed, three calls.
  e.RunFrame(0.35);
  EXPECT_EQ(rep.size(), 5u);
  h->CancelInvoke("Tick");
  e.Step(1);
  EXPECT_EQ(rep.size(), 5u);
  EXPECT_FALSE(h->IsInvoking());
}

// Delayed calls keep firing on an inactive node, unlike routines, which deactivation ends.
// Destroying the component is what stops them.
TEST(Invoke, FiresWhileHiddenStopsWhenDestroyedAndMayRestartItself) {
  Engine e;
  Host* h = MakeHost();
  int ticks = 0, restarts = 0;
  h->GetNode()->SetActive(false);
  h->InvokeRepeating("Tick", 0, 0.1, [&] { ++ticks; });
  // The function reschedules itself by name from inside its own call, so the engine must accept a
  // new "Again" while the old one is firing. It captures itself by reference and has to stay alive
  // until the third call, which schedules nothing more.
  std::function<void()> again = [&] {
    if (++restarts < 3) h->Invoke("Again", 0.1, again);
  };
  h->Invoke("Again", 0.1, again);
  e.Step(1);
  // One second at a 0.1 s period gives ten calls counting the immediate one; an eleventh may land
  // on the last frame, hence a lower bound.
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(restarts, 3);
  const int before = ticks;
  engine::Destroy(h);
  e.Step(1);
  EXPECT_LE(ticks, before + 1);  // at most the frame of the destroy
}

// Never returns, so only a stop from outside can end it. The count is one for the start plus one
// for each frame in which it is resumed.
engine::Routine Forever(int& steps) {
  for (;;) {
    ++steps;
    co_await engine::NextFrame{};
  }
}

// Waits on another routine's handle; being stopped counts as ending, so the join resumes even
// though Forever never finishes.
engine::Routine Join(engine::RoutineHandle other, bool& joined) {
  co_await other;
  joined = true;
}

TEST(Routine, StopOneStopAllAndStopWithTheOwner) {
  Engine e;
  Host* h = MakeHost();
  Host* watcher = MakeHost("watcher");
  int a = 0, b = 0;
  bool joined = false;
  auto ha = h->StartRoutine(Forever(a));
  auto hb = h->StartRoutine(Forever(b));
  watcher->StartRoutine(Join(ha, joined));
  e.StepFrames(2);
  EXPECT_EQ(a, 3);
  // Stopping one handle leaves its sibling running: a stays at 3 (the start and two frames) while
  // b reaches 4 in the next frame.
  h->StopRoutine(ha);
  e.StepFrames(1);  // the join sees it ended in the next routine phase
  EXPECT_TRUE(joined);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  h->StopAllRoutines();
  e.StepFrames(1);
  EXPECT_EQ(b, 4);

  int c = 0;
  h->StartRoutine(Forever(c));
  engine::Destroy(h->GetNode());
  e.StepFrames(3);
  EXPECT_EQ(c, 1);  // skipped in the frame it was going, gone after
  // Counts the whole engine's routines, so the watcher's finished join must be gone as well as
  // those of the destroyed node.
  EXPECT_EQ(e.Routines().Count(), 0u);
}

struct SelfStopper : engine::Component {
  int steps = 0;
  engine::Routine Run() {
    for (;;) {
      ++steps;
      if (steps == 2) GetNode()->SetActive(false);  // stops this very routine
      co_await engine::NextFrame{};
    }
  }
};

TEST(Routine, DeactivatingFromInsideItsOwnStepEndsItAtTheWait) {
  Engine e;
  auto* s = Node::Create("s")->AddComponent<SelfStopper>();
  // The first step runs here; the second, in the next frame, deactivates the node. The body still
  // runs on to its co_await, and is not resumed from there.
  auto h = s->StartRoutine(s->Run());
  e.StepFrames(3);
  EXPECT_EQ(s->steps, 2);
  EXPECT_TRUE(h.IsDone());
}

TEST(Invoke, RepeatingCallCancelsItselfFromItsCallback) {
  Engine e;
  Host* h = MakeHost();
  int n = 0;
  // The catch-up for a long frame has to notice a cancel between two calls, not only once per
  // frame. Otherwise this callback would run for all ten periods.
  h->InvokeRepeating("Tick", 0.1, 0.1, [&] {
    if (++n == 3) h->CancelInvoke("Tick");
  });
  e.RunFrame(1.0);  // ten periods elapsed, but it cancels on the third
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(h->IsInvoking("Tick"));
}

TEST(Invoke, RestartInsideCallbackKeepsOneScheduleAndNamedOperationsWork) {
  Engine e;
  Host* h = MakeHost();
  std::vector<double> at;
  // Registers the callback under a name, so the calls below can schedule it by that name without
  // passing a function.
  h->SetOperation("RefreshTime", [&] { at.push_back(engine::Time::Now()); });
  h->InvokeRepeating("RefreshTime", 0, 0.1);
  e.Step(0.05);
  // Restart the tick from now, as a fresh server time does.
  h->CancelInvoke("RefreshTime");
  h->InvokeRepeating("RefreshTime", 0, 0.1);
  // Drops the calls made before the restart, so the count below covers the new schedule only.
  at.clear();
  e.Step(0.25);
  // The clock runs from 0.05 to 0.30 s, giving calls in the first frame and then near 0.15 and
  // 0.25. A surviving old schedule would add calls of its own and break the count.
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.05 + 1.0 / 60, 1e-6);  // first frame after the restart
  EXPECT_NEAR(at[2] - at[1], 0.1, 1e-6);
  h->Invoke("Missing", 0);  // no such operation: logged, nothing scheduled
  EXPECT_FALSE(h->IsInvoking("Missing"));
}

}  // namespace
