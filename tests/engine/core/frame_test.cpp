// Frame order, frame systems and the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Phase;

std::vector<std::string>* g_log = nullptr;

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
  engine::Routine Step() {
    co_await engine::NextFrame{};
    g_log->push_back("Routine");
  }
  void OnDestroy() override {
    if (g_log) g_log->push_back("OnDestroy");
  }
  bool invoked = false;
};

TEST(Frame, PhasesRunInOrderWithSystems) {
  Engine e;
  std::vector<std::string> log;
  g_log = &log;
  const std::pair<Phase, const char*> systems[] = {
      {Phase::Render, "render"}, {Phase::Input, "input"},   {Phase::Physics, "physics"},
      {Phase::Tweens, "tweens"}, {Phase::UiEvents, "ui"},   {Phase::Destroy, "destroy"},
  };
  for (auto& [p, name] : systems) e.AddFrameSystem(p, &log, [&log, n = name] { log.push_back(n); });
  e.Scenes().Register(0, "S", [&] {
    log.push_back("scene");
    Node::Create("t")->AddComponent<Tracer>();
  });
  e.Scenes().Load(0);
  e.StepFrames(1);
  log.push_back("--");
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
  e.Step(1.0);
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(e.GetClock().FrameCount(), 60);
  EXPECT_NEAR(e.GetClock().Time(), 1.0, 1e-9);
  EXPECT_FLOAT_EQ(e.GetClock().DeltaTime(), 1.0f / 60);
  e.SetFixedStep(0.1);
  e.Step(0.25);  // covers the span: three frames
  EXPECT_EQ(e.GetClock().FrameCount(), 63);
  e.GetClock().SetTimeScale(0);
  e.Step(1);
  EXPECT_NEAR(e.GetClock().Time(), 1.3, 1e-9);
  EXPECT_NEAR(e.GetClock().UnscaledTime(), 2.3, 1e-9);
  EXPECT_EQ(e.GetClock().DeltaTime(), 0.0f);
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
  windowed.frames = 3;
  e.GetClock().SetTargetFrameRate(120);
  EXPECT_EQ(e.Run(windowed), 0);
  EXPECT_EQ(e.GetClock().FrameCount(), 8);
  EXPECT_TRUE(e.GetClock().KeepAwake());
}

TEST(Frame, QuitEndsTheLoop) {
  Engine e;
  e.AddFrameSystem(Phase::Update, nullptr, [&] {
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
  void OnDestroy() override { log->push_back("OnDestroy"); }
};

TEST(Frame, QuittingComesBeforeTheTeardown) {
  std::vector<std::string> log;
  {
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
  a.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), b.get());
  auto c = std::make_unique<Engine>();
  c.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  EXPECT_EQ(Node::Create("orphan"), nullptr);
}

}  // namespace
