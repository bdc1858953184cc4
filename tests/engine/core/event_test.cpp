// Event safety during a raise, and the exception boundary of the engine.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/log/log.h"

namespace {

using engine::Engine;
using engine::Node;

// Collects error-level log lines while it is in scope. The sink is shared by the whole process and
// holds this object's address, so the destructor has to remove it. Tests declare it before the
// engine: locals are destroyed in reverse, so errors logged during the engine's teardown still
// find it alive.
struct LogCapture {
  std::vector<std::string> errors;
  LogCapture() {
    engine::log::SetSink([this](engine::log::Level l, std::string_view t) {
      if (l == engine::log::Level::Error) errors.emplace_back(t);
    });
  }
  ~LogCapture() { engine::log::SetSink(nullptr); }
};

// A raise nobody hears is lost, not kept for later: a handler subscribed afterwards hears only
// later raises, and an event emptied by unsubscribing or by Clear calls nobody.
TEST(Event, RaiseWithNoSubscriberIsLostNotKept) {
  engine::Event<int, const std::string&, double> ev;
  std::vector<std::string> heard;
  auto hear = [&](int v, const std::string& s, double d) {
    heard.push_back(std::to_string(v) + s + std::to_string(static_cast<int>(d)));
  };
  ev.Raise(1, "x", 2.0);
  const auto id = ev.Subscribe(hear);
  EXPECT_TRUE(heard.empty());
  ev.Raise(2, "y", 3.0);
  // Raise 1 left no trace. The second gives "2y3": 2, then "y", then 3.0 cut to an integer.
  EXPECT_EQ(heard, std::vector<std::string>{"2y3"});
  ev.Unsubscribe(id);
  ev.Raise(3, "z", 4.0);
  ev.Subscribe(hear);
  // The same callable subscribed twice makes two subscriptions, and Clear drops both.
  ev.Subscribe(hear);
  ev.Clear();
  ev.Raise(4, "w", 5.0);
  EXPECT_EQ(heard, std::vector<std::string>{"2y3"});
  EXPECT_TRUE(ev.Empty());

  engine::Event<> none;
  none.Raise();
  int calls = 0;
  none.Subscribe([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  none.Raise();
  EXPECT_EQ(calls, 1);
}

TEST(Event, HandlersRunInSubscriptionOrderAndUnsubscribeByOwner) {
  engine::Event<int> ev;
  std::vector<std::string> log;
  int ownerA = 0, ownerB = 0;
  // The owner is just an address used as a key; the event gets no other use from the int behind
  // it.
  ev.Subscribe(&ownerA, [&](int v) { log.push_back("a1:" + std::to_string(v)); });
  ev.Subscribe(&ownerB, [&](int v) { log.push_back("b:" + std::to_string(v)); });
  ev.Subscribe(&ownerA, [&](int v) { log.push_back("a2:" + std::to_string(v)); });
  ev.Raise(1);
  // One call removes both of A's handlers, although B's sits between them. B then hears the second
  // raise alone.
  ev.UnsubscribeOwner(&ownerA);
  ev.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1:1", "b:1", "a2:1", "b:2"}));
}

// What a handler does during a raise, and who is called in that raise.
struct RaiseCase {
  // Also becomes the test's name suffix, so it may contain only letters and digits.
  const char* name;
  int actor;    // handler index that acts
  int target;   // handler index it unsubscribes (or -1 for a new subscriber)
  // Handler indices in call order, for the first and the second raise; 9 stands for the handler
  // added during a raise.
  std::vector<int> expectedFirst;
  std::vector<int> expectedSecond;
};

class EventDuringRaise : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(EventDuringRaise, Snapshot) {
  const auto& c = GetParam();
  engine::Event<> ev;
  std::vector<int> called;
  // Sized up front, so a handler can look up the id of one subscribed after it. All three are
  // filled in before the first raise.
  std::vector<engine::Event<>::Id> ids(3);
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the loop variable changes; the rest outlives the
    // raises and is captured by reference.
    ids[i] = ev.Subscribe([&, i] {
      called.push_back(i);
      // The actor acts in both raises, so in the second it may unsubscribe an id that is already
      // gone, which must do no harm.
      if (i != c.actor) return;
      if (c.target >= 0)
        ev.Unsubscribe(ids[c.target]);
      else
        ev.Subscribe([&] { called.push_back(9); });
    });
  }
  ev.Raise();
  EXPECT_EQ(called, c.expectedFirst);
  called.clear();
  // In the subscribing case the actor adds another handler during this raise too, yet 9 is
  // expected once: the one added in the first raise is called, the new one has to wait.
  ev.Raise();
  EXPECT_EQ(called, c.expectedSecond);
}

// A handler removed before its turn is skipped in the same raise: 0 removes 2, giving {0, 1}. One
// removed after its turn has already run: 2 removes 0, giving {0, 1, 2} and then {1, 2}. A handler
// may also remove itself while running.
INSTANTIATE_TEST_SUITE_P(Table, EventDuringRaise,
                         ::testing::Values(RaiseCase{"UnsubscribesItself", 1, 1, {0, 1, 2}, {0, 2}},
                                           RaiseCase{"UnsubscribesALaterOne", 0, 2, {0, 1}, {0, 1}},
                                           RaiseCase{"UnsubscribesAnEarlierOne", 2, 0, {0, 1, 2}, {1, 2}},
                                           RaiseCase{"SubscribesANewOne", 0, -1, {0, 1, 2}, {0, 1, 2, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Subscribes with itself as the owner, so OnDestroy can withdraw the handler, which captures this,
// without keeping an id. The event and the log must be set before Listen is called.
struct Listener : engine::Component {
  engine::Event<>* ev = nullptr;
  std::vector<std::string>* log = nullptr;
  std::string name;
  Listener* victim = nullptr;
  void Listen() {
    ev->Subscribe(this, [this] {
      log->push_back(name);
      if (victim) engine::Destroy(victim->GetNode());
    });
  }
  void OnDestroy() override { ev->UnsubscribeOwner(this); }
};

TEST(Event, SubscriberDestroyedDuringRaiseIsNotCalledAfter) {
  engine::Event<> ev;  // outlives the engine, whose teardown runs OnDestroy
  std::vector<std::string> log;
  Engine e;
  auto make = [&](const char* n) {
    auto* l = Node::Create(n)->AddComponent<Listener>();
    l->ev = &ev;
    l->log = &log;
    l->name = n;
    l->Listen();
    return l;
  };
  auto* a = make("a");
  auto* b = make("b");
  // Since a subscribed first, it runs first and destroys b's node while b's handler is still due
  // in the same raise.
  a->victim = b;
  ev.Raise();
  // Checked before a frame has run, so b has to be skipped within the raise itself.
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  e.StepFrames(1);
  EXPECT_EQ(ev.Count(), 1u);  // b left in its OnDestroy
}

TEST(Event, ThrowingHandlerIsLoggedAndTheRestRun) {
  LogCapture cap;
  engine::Event<int> ev;
  int sum = 0;
  ev.Subscribe([&](int v) { sum += v; });
  ev.Subscribe([&](int) { throw std::runtime_error("handler broke"); });
  ev.Subscribe([&](int v) { sum += 10 * v; });
  ev.Raise(2);
  // The first handler adds 2 and the third adds 20, so the one that throws between them costs
  // neither.
  EXPECT_EQ(sum, 22);
  ASSERT_EQ(cap.errors.size(), 1u);
  EXPECT_NE(cap.errors[0].find("handler broke"), std::string::npos);
}

// Each hook throws in turn; the others on the same component and on the
// next component still run, and the component keeps its later hooks.
struct Thrower : engine::Component {
  // Left empty, it matches no hook, so the component never throws; the second component in the
  // test below uses that.
  std::string throwIn;
  std::vector<std::string>* log = nullptr;
  void Hook(const char* h) {
    // Recorded before the throw, so a hook that breaks still counts as called.
    log->push_back(h);
    if (throwIn == h) throw std::runtime_error(std::string("broke in ") + h);
  }
  void Awake() override { Hook("Awake"); }
  void OnEnable() override { Hook("OnEnable"); }
  void Start() override { Hook("Start"); }
  void Update() override { Hook("Update"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnDestroy() override { Hook("OnDestroy"); }
};

class HookThrows : public ::testing::TestWithParam<const char*> {};

TEST_P(HookThrows, OnlyThatCallEnds) {
  LogCapture cap;
  std::vector<std::string> log, other;
  Engine e;
  auto* n = Node::Create("n");
  auto t = std::make_shared<Thrower>();
  // Both fields are set before attaching, because Hook writes through log from Awake onwards.
  t->throwIn = GetParam();
  t->log = &log;
  n->AttachComponent(t);
  auto next = std::make_shared<Thrower>();
  next->log = &other;
  Node::Create("m")->AttachComponent(next);
  e.StepFrames(2);
  engine::Destroy(n);
  e.StepFrames(1);
  // The same seven calls are expected whichever hook throws. There are two Updates, for the two
  // frames before Destroy; the third frame brings none.
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "Update", "OnDisable",
                                            "OnDestroy"}));
  // This component lives through all three frames, and is counted before the engine's teardown can
  // add its OnDisable and OnDestroy.
  EXPECT_EQ(other.size(), 6u);  // Awake, OnEnable, Start, three Updates
  // Update runs twice on the throwing component and so logs two errors; each other hook runs once.
  const size_t expectedErrors = std::string(GetParam()) == "Update" ? 2 : 1;
  EXPECT_EQ(cap.errors.size(), expectedErrors);
}

INSTANTIATE_TEST_SUITE_P(Table, HookThrows,
                         ::testing::Values("Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"));

TEST(Boundary, ThrowingDelayedCallAndFrameSystemEndAlone) {
  LogCapture cap;
  Engine e;
  auto* h = Node::Create("h")->AddComponent<engine::Component>();
  int ticks = 0, frames = 0;
  // With the delay and the interval both at 1/60 of a second, three frames bring three ticks. A
  // tick that throws must not cancel the repetition.
  h->InvokeRepeating("Tick", 1.0 / 60, 1.0 / 60, [&] {
    ++ticks;
    throw std::runtime_error("tick broke");
  });
  // The address of frames serves as the system's owner key. The system stays registered after
  // throwing, hence three runs.
  e.AddFrameSystem(engine::Phase::Tweens, &frames, [&] {
    ++frames;
    throw std::logic_error("system broke");
  });
  e.StepFrames(3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(frames, 3);
  // Three from the ticks and three from the system: neither failure hides the other within a
  // frame.
  EXPECT_EQ(cap.errors.size(), 6u);
}

TEST(Boundary, SceneBuilderThatThrowsStillLoadsTheScene) {
  LogCapture cap;
  Engine e;
  e.Scenes().Register(3, "Broken", [] {
    // Created before the throw, so it shows that what a builder made up to that point is kept and
    // not rolled back.
    Node::Create("made");
    throw std::runtime_error("builder broke");
  });
  e.Scenes().Load(3);
  // Load is followed by a frame before the checks, which then find the scene active despite the
  // logged error.
  e.StepFrames(1);
  EXPECT_EQ(e.Scenes().ActiveIndex(), 3);
  EXPECT_NE(e.FindNode("made"), nullptr);
  EXPECT_EQ(cap.errors.size(), 1u);
}

}  // namespace
