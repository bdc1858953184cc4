#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

using namespace engine::tween;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { KillAll(); }
  void TearDown() override { KillAll(); }
  // Runs whole frames; returns the frame (1-based) in which `done` became true.
  int StepUntil(const std::function<bool()>& done, int max_frames = 2000, float dt = kStep) {
    for (int i = 1; i <= max_frames; ++i) {
      Update(dt, dt);
      if (done()) return i;
    }
    return -1;
  }
  void Frames(int n, float dt = kStep, float unscaled = kStep) {
    for (int i = 0; i < n; ++i) Update(dt, unscaled);
  }
};

}  // namespace

TEST(Ease, EndsAndMidpoints) {
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-4) << e;
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-4) << e;
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-5);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);  // backs up before going
}

TEST(SmoothDamp, ClosesOnTheTargetWithoutOvershoot) {
  // A spotlight radius of 800 closing on 100 with a 0.3 s smooth time, at 60 fps.
  float r = 800, v = 0;
  int frames = 0;
  float lowest = r;
  while (std::fabs(r - 100) > 0.5f && frames < 600) {
    r = SmoothDamp(r, 100, v, 0.3f, kStep);
    lowest = std::min(lowest, r);
    ++frames;
  }
  EXPECT_GE(lowest, 100 - 1e-3);
  EXPECT_GT(frames, 30);   // not at once
  EXPECT_LT(frames, 90);   // within about a second
}

TEST_F(TweenTest, FloatTweenTimingAtFixedStep) {
  struct Case {
    float duration, delay;
    int frames_to_complete;
  };
  // A tween made now starts moving in the next update; 1/60 s frames.
  for (Case c : {Case{0.3f, 0, 18}, Case{1.0f, 0, 60}, Case{0.5f, 0.5f, 60}, Case{0, 0, 1},
                 Case{0.05f, 0.1f, 9}}) {
    KillAll();
    float v = 0;
    bool done = false;
    To([&] { return v; }, [&](float x) { v = x; }, 10, c.duration)
        .SetDelay(c.delay)
        .SetEase(Ease::Linear)
        .OnComplete([&] { done = true; });
    Update(kStep, kStep);  // the frame it was made in: no movement
    EXPECT_EQ(v, 0);
    EXPECT_EQ(StepUntil([&] { return done; }), c.frames_to_complete)
        << c.duration << " " << c.delay;
    EXPECT_FLOAT_EQ(v, 10);
  }
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  float v = 0;
  To([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(10);
  v = 5;  // changed before the tween starts: it starts from here
  Frames(21);  // the delay ends
  EXPECT_NEAR(v, 5, 1e-3);
  Frames(30);
  EXPECT_NEAR(v, 7.5f, 1e-3);
}

TEST_F(TweenTest, LoopsRestartYoyoIncremental) {
  struct Case {
    LoopType type;
    float at_half_second_loop_two;  // value 1.25 s in (second loop, halfway)
    float end;
  };
  for (Case c : {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0},
                 Case{LoopType::Incremental, 15, 20}}) {
    KillAll();
    float v = 0;
    int steps = 0;
    bool done = false;
    To([&] { return v; }, [&](float x) { v = x; }, 10, 0.5f)
        .SetLoops(2, c.type)
        .SetEase(Ease::Linear)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { done = true; });
    Frames(1);
    Frames(45);  // 0.75 s
    EXPECT_NEAR(v, c.at_half_second_loop_two, 0.01f) << static_cast<int>(c.type);
    EXPECT_EQ(steps, 1);
    Frames(15);
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(v, c.end, 1e-4);
  }
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  float a = 0, b = 0;
  To([&] { return a; }, [&](float x) { a = x; }, 1, 1).SetEase(Ease::Linear);
  To([&] { return b; }, [&](float x) { b = x; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  Frames(1, 0, kStep);
  Frames(30, 0, kStep);  // game time stopped (time scale 0)
  EXPECT_EQ(a, 0);
  EXPECT_NEAR(b, 0.5f, 1e-3);
}

TEST_F(TweenTest, KillByTargetAndByHandle) {
  int owner_a = 0, owner_b = 0;
  float x = 0, y = 0, z = 0;
  bool killed = false;
  auto t1 = To([&] { return x; }, [&](float v) { x = v; }, 1, 1).SetTarget(&owner_a);
  To([&] { return y; }, [&](float v) { y = v; }, 1, 1).SetTarget(&owner_a);
  auto t3 = To([&] { return z; }, [&](float v) { z = v; }, 1, 1).SetTarget(&owner_b).OnKill([&] {
    killed = true;
  });
  EXPECT_TRUE(IsTweening(&owner_a));
  EXPECT_EQ(Kill(&owner_a), 2);
  EXPECT_FALSE(IsTweening(&owner_a));
  EXPECT_FALSE(t1.IsActive());
  t1.SetEase(Ease::Linear).Kill();  // calls on a dead handle are harmless
  Frames(10);
  EXPECT_EQ(x, 0);
  EXPECT_GT(z, 0);
  t3.Kill(true);  // complete first
  EXPECT_FLOAT_EQ(z, 1);
  EXPECT_TRUE(killed);
  EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(TweenTest, CallbackThatThrowsIsContained) {
  float v = 0;
  bool next = false;
  To([&] { return v; }, [&](float x) { v = x; }, 1, 0.1f).OnComplete([] { throw std::runtime_error("x"); });
  To([&] { return v; }, [&](float) {}, 1, 0.1f).OnComplete([&] { next = true; });
  Frames(10);
  EXPECT_TRUE(next);
}

TEST_F(TweenTest, SequenceAppendJoinIntervalCallback) {
  // Four chained scale steps as a button press: 0.1 + 0.1 + 0.05 + 0.05 s.
  float s = 1;
  std::vector<std::string> log;
  auto step = [&](float to, float d, std::string name) {
    return To([&] { return s; }, [&](float v) { s = v; }, to, d)
        .SetEase(Ease::Linear)
        .OnComplete([&log, name] { log.push_back(name); });
  };
  float side = 0;
  Sequence seq = NewSequence();
  seq.Append(step(1.1f, 0.1f, "a"))
      .Join(To([&] { return side; }, [&](float v) { side = v; }, 1, 0.1f).SetEase(Ease::Linear))
      .Append(step(0.9f, 0.1f, "b"))
      .AppendInterval(0.05f)
      .AppendCallback([&] { log.push_back("cb"); })
      .Append(step(0.95f, 0.05f, "c"))
      .Append(step(1.0f, 0.05f, "d"));
  bool done = false;
  seq.OnComplete([&] { log.push_back("seq"); done = true; });
  EXPECT_NEAR(seq.Duration(), 0.35f, 1e-5);
  EXPECT_EQ(ActiveCount(), 1);  // the nested tweens belong to the sequence
  Frames(1);
  Frames(3);  // 0.05 s
  EXPECT_NEAR(s, 1.05f, 1e-3);
  EXPECT_NEAR(side, 0.5f, 1e-3);
  Frames(6);  // 0.15 s: first step done, the second started from 1.1
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_NEAR(s, 1.0f, 1e-3);
  Frames(3);  // 0.2 s
  EXPECT_NEAR(s, 0.9f, 1e-3);
  Frames(3);  // 0.25 s: the interval ends, the callback fires
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "cb"}));
  EXPECT_EQ(StepUntil([&] { return done; }), 6);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "cb", "c", "d", "seq"}));
  EXPECT_FLOAT_EQ(s, 1.0f);
}

TEST_F(TweenTest, SequenceOfFastMovesOnUnscaledTime) {
  // 90 moves of (n - i) * 0.00025 s each: 1.02375 s in all.
  float x = 0;
  Sequence seq = NewSequence();
  const int n = 90;
  for (int i = 0; i < n; ++i)
    seq.Append(To([&] { return x; }, [&](float v) { x = v; }, float(i + 1), (n - i) * 0.00025f)
                   .SetUpdate(true));
  seq.SetUpdate(true);
  EXPECT_NEAR(seq.Duration(), 1.02375f, 1e-4);
  bool done = false;
  seq.OnComplete([&] { done = true; });
  Frames(1, 0, kStep);
  int frames = StepUntil([&] { return done; }, 200, 0);
  EXPECT_EQ(frames, -1);  // game time stopped: nothing
  for (int i = 0; i < 200 && !done; ++i) Update(0, kStep);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(x, 90);
}

// A callback inserted past the last tween lengthens the sequence to its time; one inside it
// leaves the length alone.
TEST_F(TweenTest, InsertedCallbackPastTheEndLengthensTheSequence) {
  float v = 0;
  std::vector<std::string> log;
  Sequence seq = NewSequence();
  seq.Append(To([&] { return v; }, [&](float x) { v = x; }, 1, 0.1f))
      .InsertCallback(0.05f, [&] { log.push_back("inside"); })
      .InsertCallback(0.5f, [&] { log.push_back("late"); });
  EXPECT_NEAR(seq.Duration(), 0.5f, 1e-5);
  bool done = false;
  seq.OnComplete([&] { log.push_back("seq"); done = true; });
  Frames(1);
  Frames(12);  // 0.2 s: the tween is over, the late callback not yet due
  EXPECT_EQ(log, (std::vector<std::string>{"inside"}));
  EXPECT_FALSE(done);
  EXPECT_GT(StepUntil([&] { return done; }), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"inside", "late", "seq"}));
}

TEST_F(TweenTest, KillingASequenceStopsItsTweens) {
  float v = 0;
  Sequence seq = NewSequence();
  auto inner = To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
  seq.Append(inner);
  Frames(10);
  float at = v;
  seq.Kill();
  Frames(10);
  EXPECT_EQ(v, at);
  EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(TweenTest, DelayedCallAndRestart) {
  int calls = 0;
  DelayedCall(0.5f, [&] { ++calls; });
  Frames(30);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  float v = 0;
  auto t = To([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear).SetAutoKill(false);
  Frames(61);
  EXPECT_TRUE(t.IsComplete());
  t.Restart();
  EXPECT_EQ(v, 0);
  Frames(30);
  EXPECT_NEAR(v, 0.5f, 1e-3);
}
