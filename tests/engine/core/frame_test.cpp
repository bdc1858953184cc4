// Frame order, frame systems and the clock.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Phase;

// Checks the frame loop by appending hook and system names to a list of strings and comparing the
// whole list with the expected order. Tracer reaches its list through this shared pointer, so a
// test sets it before the first frame and clears it before the list goes out of scope. Later tests
// drive the engine with Step, StepFrames or Run and read the clock's frame count and times. The
// last ones follow quitting, teardown and which engine is current on a thread.
std::vector<std::string>* g_log = nullptr;

// The first Update also asks for a zero-delay call and starts a routine, so one component shows
// where both fall in a frame. The flag keeps later Updates from asking again.
struct Tracer : engine::Component {
  void Start() override { g_log->push_back("Start"); }
  void Update() override {
    g_log->push_back("Update");
    if (!invoked) {
      invoked = true;
      Invoke("call", 0, [] { g_log->push_back("Invoke"); });
      StartRoutine(Step());
    }
  }
  // Logs in the frame after the one that started it, so a node destroyed in between leaves no
  // Routine entry.
  engine::Routine Step() {
    co_await engine::NextFrame{};
    g_log->push_back("Routine");
  }
  void OnDestroy() override {
    // Engine teardown destroys nodes that are still alive, and by then the test has cleared the
    // pointer and its list is gone, hence the null check.
    if (g_log) g_log->push_back("OnDestroy");
  }
  bool invoked = false;
};

TEST(Frame, PhasesRunInOrderWithSystems) {
  Engine e;
  std::vector<std::string> log;
  g_log = &log;
  // These are not in phase order, so running systems in the order they were added would fail the
  // comparison below.
  const std::pair<Phase, const char*> systems[] = {
      {Phase::Render, "render"}, {Phase::Input, "input"},   {Phase::Physics, "physics"},
      {Phase::Tweens, "tweens"}, {Phase::UiEvents, "ui"},   {Phase::Destroy, "destroy"},
  };
  // The log's address is the owner key by which these systems are later found and removed
  // together. The name is copied because the lambda outlives the loop variable.
  for (auto& [p, name] : systems) e.AddFrameSystem(p, &log, [&log, n = name] { log.push_back(n); });
  e.Scenes().Register(0, "S", [&] {
    log.push_back("scene");
    Node::Create("t")->AddComponent<Tracer>();
  });
  // The builder does not run here but inside the next frame, after the Input systems, which is why
  // "scene" follows "input" in the log.
  e.Scenes().Load(0);
  e.StepFrames(1);
  log.push_back("--");
  // Destroyed before its routine can resume: the second frame has neither Update nor Routine, and
  // OnDestroy comes just ahead of the Destroy systems.
  engine::Destroy(engine::FindNode("t"));
  e.StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"input", "scene", "Start", "physics", "ui", "Update", "Invoke",
                                            "tweens", "destroy", "render", "--", "input", "physics", "ui",
                                            "tweens", "OnDestroy", "destroy", "render"}));
  EXPECT_TRUE(e.HasFrameSystems(&log));
  EXPECT_FALSE(e.HasFrameSystems(&systems));
  e.RemoveFrameSystems(&log);
  EXPECT_FALSE(e.HasFrameSystems(&log));
  log.clear();
  e.StepFrames(1);
  EXPECT_TRUE(log.empty());
  g_log = nullptr;
}

TEST(Frame, RoutineResumesAfterUpdateOfTheNextFrame) {
  Engine e;
  std::vector<std::string> log;
  g_log = &log;
  Node::Create("t")->AddComponent<Tracer>();
  e.StepFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Start", "Update", "Invoke", "Update", "Routine"}));
  g_log = nullptr;
}

struct CountingRenderer : engine::FrameRenderer {
  int frames = 0;
  void RenderFrame() override { ++frames; }
};

TEST(Frame, StepRunsWholeFixedFramesAndRendersEach) {
  Engine e;
  CountingRenderer r;
  e.SetRenderer(&r);
  // With the default step of 1/60 second, one second makes 60 frames.
  e.Step(1.0);
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(e.GetClock().FrameCount(), 60);
  EXPECT_NEAR(e.GetClock().Time(), 1.0, 1e-9);
  EXPECT_FLOAT_EQ(e.GetClock().DeltaTime(), 1.0f / 60);
  e.SetFixedStep(0.1);
  // 0.25 / 0.1 is 2.5, rounded up to 3, so the clock moves on by 0.3 and not by 0.25.
  e.Step(0.25);  // covers the span: three frames
  EXPECT_EQ(e.GetClock().FrameCount(), 63);
  e.GetClock().SetTimeScale(0);
  // Ten frames of 0.1 still run at scale 0: unscaled time goes from 1.3 to 2.3 while scaled time
  // stays at 1.3.
  e.Step(1);
  EXPECT_NEAR(e.GetClock().Time(), 1.3, 1e-9);
  EXPECT_NEAR(e.GetClock().UnscaledTime(), 2.3, 1e-9);
  EXPECT_EQ(e.GetClock().DeltaTime(), 0.0f);
}

// How many frames a step of each span runs, and whether it is refused with an error.
TEST(Frame, StepSpansThatCountNoFramesAreRefused) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    std::int64_t frames;
    bool error;
  } cases[] = {
      {0.25, 3, false},
      {0.1, 1, false},  // a whole step is one frame, not two
      {0, 1, false},
      {-5, 1, false},
      {std::numeric_limits<double>::denorm_min(), 1, false},
      {std::numeric_limits<double>::quiet_NaN(), 0, true},
      {inf, 0, true},
      {-inf, 0, true},
      {1e300, 0, true},
      {std::numeric_limits<double>::max(), 0, true},
      {1e18, 0, true},  // 1e19 frames: past what an int64 counts
  };
  std::vector<std::string> errors;
  engine::log::SetSink([&](engine::log::Level l, std::string_view t) {
    if (l == engine::log::Level::Error) errors.emplace_back(t);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // A new engine per case starts the frame count at zero, so the count equals the frames of this
    // one step.
    Engine e;
    e.SetFixedStep(0.1);
    errors.clear();
    e.Step(c.seconds);
    EXPECT_EQ(e.GetClock().FrameCount(), c.frames);
    EXPECT_EQ(errors.size(), c.error ? 1u : 0u);
  }
  // The sink refers to the local error list, so it must be taken out before that list goes away.
  engine::log::SetSink(nullptr);
}

TEST(Frame, RunForAFrameCountWithAndWithoutWindow) {
  Engine e;
  e.GetClock().SetKeepAwake(true);
  engine::RunOptions headless;
  headless.frames = 5;
  EXPECT_EQ(e.Run(headless), 0);
  EXPECT_EQ(e.GetClock().FrameCount(), 5);

  // ctest runs with the dummy video driver.
  engine::RunOptions windowed;
  windowed.windowed = true;
  // The limit counts the frames of this run, not the engine's total: 5 from the headless run plus
  // 3 gives 8.
  windowed.frames = 3;
  e.GetClock().SetTargetFrameRate(120);
  EXPECT_EQ(e.Run(windowed), 0);
  EXPECT_EQ(e.GetClock().FrameCount(), 8);
  EXPECT_TRUE(e.GetClock().KeepAwake());
}

TEST(Frame, QuitEndsTheLoop) {
  Engine e;
  e.AddFrameSystem(Phase::Update, nullptr, [&] {
    // The count still reads 4 after Run returns, so no further frame is counted once Quit is
    // called.
    if (e.GetClock().FrameCount() == 4) e.Quit();
  });
  engine::RunOptions opts;  // headless until Quit, paced by the frame cap
  e.GetClock().SetTargetFrameRate(1000);
  EXPECT_EQ(e.Run(opts), 0);
  EXPECT_EQ(e.GetClock().FrameCount(), 4);
}

struct Saver : engine::Component {
  std::vector<std::string>* log = nullptr;
  void Awake() override {
    GetEngine()->Quitting.Subscribe(this, [this] { log->push_back("save"); });
  }
  // Has no null check, so the log must outlive the engine that runs this hook.
  void OnDestroy() override { log->push_back("OnDestroy"); }
};

TEST(Frame, QuittingComesBeforeTheTeardown) {
  std::vector<std::string> log;
  {
    // The inner block ends the engine while the log is still there to be compared.
    Engine e;
    auto s = std::make_shared<Saver>();
    s->log = &log;
    Node::Create("keep")->AttachComponent(s);
    e.StepFrames(1);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"save", "OnDestroy"}));
}

// An engine reset the usual way makes the new engine before the old one goes; whichever ends
// first, the current engine is never one that has ended.
TEST(Frame, EnginesEndingOutOfOrderLeaveNoEndedCurrent) {
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  // Ending the older engine must leave the newer one current.
  a.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), b.get());
  auto c = std::make_unique<Engine>();
  // Here the newest engine ends first, and the current one falls back to b, which is still alive.
  c.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  EXPECT_EQ(Node::Create("orphan"), nullptr);
}

// An engine is current only on the thread that made it: a host or worker thread that reaches
// engine code finds none, so it cannot touch the frame's state by accident.
TEST(Frame, AnotherThreadSeesNoCurrentEngine) {
  Engine e;
  // Both start as true, so the checks fail unless the thread really ran and stored false.
  std::atomic<bool> sawOne{true};
  std::atomic<bool> madeNode{true};
  std::thread t([&] {
    sawOne = Engine::CurrentOrNull() != nullptr;
    madeNode = Node::Create("elsewhere") != nullptr;
  });
  t.join();
  EXPECT_FALSE(sawOne);
  EXPECT_FALSE(madeNode);
  EXPECT_EQ(Engine::CurrentOrNull(), &e);
  EXPECT_EQ(e.FindNode("elsewhere"), nullptr);
}

}  // namespace
