#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/device/desktop_host.h"
#include "engine/device/host_bridge.h"
#include "engine/device/recording_host.h"
#include "engine/log/log.h"

using namespace engine;
using namespace engine::device;

namespace {

class Receiver : public Component, public HostMessageReceiver {
 public:
  std::vector<std::string> got;
  void OnHostMessage(std::string_view method, std::string_view text) override {
    got.push_back(std::string(method) + ":" + std::string(text));
  }
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetEnabled(true);
    log::SetSink([this](log::Level, std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override {
    log::SetSink({});
    SetHost(nullptr);
    Configure({});
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  Engine engine_;
  std::vector<std::string> lines_;
};

// The desktop host answers only what the application's settings name; these are the test's own.
EngineSettings HostSettings() {
  EngineSettings s;
  s.desktop_host.static_texts["BUZZER_SERVICE"] = "buzzer";
  s.desktop_host.object_calls["getContext"] = "context";
  s.desktop_host.flag_calls["hasBuzzer"] = false;
  s.desktop_host.flag_calls["isAwake"] = true;
  s.desktop_host.messages["showVideo"] = HostMessage{"Bridge", "VideoFinished", "done"};
  return s;
}

TEST_F(DeviceTest, DesktopAnswersWithTheSettingsMessageNextFrame) {
  Configure(HostSettings());
  Node* bridge = Node::Create("Bridge");
  auto* r = bridge->AddComponent<Receiver>();
  HostBridge& host = Host();
  HostValue activity = host.GetStatic("org.example.Player", "currentActivity");
  ASSERT_EQ(activity.kind, HostValue::Kind::Object);
  host.Call(activity.object, "showVideo");
  EXPECT_TRUE(r->got.empty());  // not from inside the call
  engine_.StepFrames(1);
  EXPECT_EQ(r->got, std::vector<std::string>{"VideoFinished:done"});
  engine_.StepFrames(3);
  EXPECT_EQ(r->got.size(), 1u);
  EXPECT_TRUE(Logged("currentActivity.showVideo()"));
  // A method the settings do not name posts nothing.
  host.Call(activity.object, "showBanner");
  EXPECT_EQ(host.PendingMessages(), 0u);

  // Settings given later are followed by the host already made; a test's own answer wins.
  EngineSettings later = HostSettings();
  later.desktop_host.messages["showVideo"].text = "again";
  Configure(later);
  host.Call(activity.object, "showVideo");
  engine_.StepFrames(1);
  EXPECT_EQ(r->got.back(), "VideoFinished:again");
  auto* desktop = dynamic_cast<DesktopHost*>(&host);
  ASSERT_NE(desktop, nullptr);
  desktop->SetAnswer("showVideo", HostMessage{"Bridge", "Skipped", ""});
  host.Call(activity.object, "showVideo");
  engine_.StepFrames(1);
  EXPECT_EQ(r->got.back(), "Skipped:");
}

TEST_F(DeviceTest, DesktopLogsCallsAndAnswersServicesAndFlags) {
  Configure(HostSettings());
  DesktopHost host;
  HostObject activity = host.GetStatic("org.example.Player", "currentActivity").object;
  host.Call(activity, "setAnalytics", {std::string("custom_7_victory")});
  EXPECT_TRUE(Logged("currentActivity.setAnalytics(\"custom_7_victory\")"));
  HostValue name = host.GetStatic("org.example.Context", "BUZZER_SERVICE");
  ASSERT_EQ(name.kind, HostValue::Kind::Text);
  EXPECT_EQ(name.text, "buzzer");
  HostValue context = host.Call(activity, "getContext");
  ASSERT_EQ(context.kind, HostValue::Kind::Object);
  EXPECT_EQ(context.object.description, "context");
  HostValue buzzer = host.GetSystemService(context.object, name.text);
  ASSERT_TRUE(buzzer.object.Valid());
  EXPECT_EQ(buzzer.object.description, "buzzer");
  EXPECT_NE(buzzer.object.id, context.object.id);
  host.Call(buzzer.object, "buzz", {std::int64_t{200}});
  EXPECT_TRUE(Logged("buzzer.buzz(200L)"));
  struct Case {
    const char* method;
    HostValue::Kind kind;
    bool value;
  };
  const Case cases[] = {{"hasBuzzer", HostValue::Kind::Bool, false},
                        {"isAwake", HostValue::Kind::Bool, true},
                        {"hasVibrator", HostValue::Kind::None, false}};
  for (const auto& c : cases) {
    const HostValue v = host.Call(buzzer.object, c.method);
    EXPECT_EQ(v.kind, c.kind) << c.method;
    EXPECT_EQ(v.boolean, c.value) << c.method;
  }
  EXPECT_EQ(host.PendingMessages(), 0u);  // only the video is answered

  // Without settings the host names nothing: every static field is a handle.
  Configure({});
  EXPECT_EQ(host.GetStatic("org.example.Context", "BUZZER_SERVICE").kind, HostValue::Kind::Object);
  EXPECT_EQ(host.Call(activity, "getContext").kind, HostValue::Kind::None);
}

TEST_F(DeviceTest, RecordingHostRecordsEveryCall) {
  auto owned = std::make_unique<RecordingHost>();
  RecordingHost* rec = owned.get();
  SetHost(std::move(owned));
  rec->SetResult("hasVibrator", HostValue::Bool(true));
  HostObject activity = Host().GetStatic("Player", "currentActivity").object;
  Host().Call(activity, "setAnalytics", {std::string("start_pvp")});
  Host().Call(activity, "setAnalytics", {std::string("pvp_fail")});
  EXPECT_TRUE(Host().Call(activity, "hasVibrator").boolean);
  Host().Call(activity, "vibrate", {std::int64_t{50}});
  ASSERT_EQ(rec->Calls().size(), 5u);
  EXPECT_EQ(rec->Calls()[0].target, "Player.currentActivity");
  auto analytics = rec->CallsOf("setAnalytics");
  ASSERT_EQ(analytics.size(), 2u);
  EXPECT_EQ(std::get<std::string>(analytics[1].args.at(0)), "pvp_fail");
  EXPECT_EQ(std::get<std::int64_t>(rec->CallsOf("vibrate").at(0).args.at(0)), 50);
  // A recording host sends no message by itself.
  EXPECT_EQ(rec->PendingMessages(), 0u);
}

TEST_F(DeviceTest, MessagesReachOnlyActiveReceiversOfThatNode) {
  auto owned = std::make_unique<RecordingHost>();
  RecordingHost* rec = owned.get();
  SetHost(std::move(owned));
  Node* bridge = Node::Create("Bridge");
  auto* a = bridge->AddComponent<Receiver>();
  auto* b = bridge->AddComponent<Receiver>();
  b->SetEnabled(false);
  Node* other = Node::Create("Other");
  auto* c = other->AddComponent<Receiver>();
  struct Case {
    const char* node;
    std::size_t delivered;
  };
  const Case cases[] = {{"Bridge", 1}, {"Nobody", 0}, {"Other", 1}};
  for (const auto& k : cases) rec->PostMessage(k.node, "VideoFinished", "done");
  EXPECT_EQ(rec->DeliverMessages(engine_), 2u);
  EXPECT_EQ(a->got.size(), 1u);
  EXPECT_TRUE(b->got.empty());
  EXPECT_EQ(c->got.size(), 1u);
  EXPECT_TRUE(Logged("missing node \"Nobody\""));
  // A hidden node is not found.
  bridge->SetActive(false);
  rec->PostMessage("Bridge", "m", "");
  EXPECT_EQ(rec->DeliverMessages(engine_), 0u);
}

// A host thread that reaches the bridge itself (the first to do so) and posts while frames run:
// every message arrives, in order, on the frame's thread in the input phase.
TEST_F(DeviceTest, MessagesPostedFromAnotherThreadWhileFramesRunArriveInOrderOnTheFrame) {
  struct Probe : Receiver {
    std::thread::id frame_thread;
    bool off_frame = false;
    void OnHostMessage(std::string_view method, std::string_view text) override {
      Engine* e = GetEngine();
      if (std::this_thread::get_id() != frame_thread || !e || !e->InFrame() || e->CurrentPhase() != Phase::Input)
        off_frame = true;
      Receiver::OnHostMessage(method, text);
    }
  };
  Node* bridge = Node::Create("Bridge");
  auto* r = bridge->AddComponent<Probe>();
  r->frame_thread = std::this_thread::get_id();
  AttachTo(engine_);  // start-up attaches the bridge before any host thread runs
  constexpr int kCount = 2000;
  std::atomic<bool> go{false};
  std::thread t([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kCount; ++i) {
      Host().PostMessage("Bridge", "Tick", std::to_string(i));
      if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  go = true;
  int frames = 0;
  std::size_t seen_mid_run = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (r->got.size() < static_cast<std::size_t>(kCount) && std::chrono::steady_clock::now() < deadline) {
    engine_.StepFrames(1);
    ++frames;
    if (seen_mid_run == 0 && !r->got.empty() && r->got.size() < static_cast<std::size_t>(kCount))
      seen_mid_run = r->got.size();
  }
  t.join();
  engine_.StepFrames(1);
  ASSERT_EQ(r->got.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(r->got[i], "Tick:" + std::to_string(i)) << i;
  EXPECT_FALSE(r->off_frame);
  EXPECT_GT(frames, 1);
  EXPECT_EQ(Host().PendingMessages(), 0u);
}

// A host thread that is the first to reach the bridge makes it but leaves the engine alone (its
// frame systems belong to the frame's thread); what it posted waits, nothing lost, until the game
// reaches the bridge on its own thread.
TEST_F(DeviceTest, AHostThreadReachingTheBridgeFirstLeavesTheEngineAlone) {
  Node* bridge = Node::Create("Bridge");
  auto* r = bridge->AddComponent<Receiver>();
  std::thread t([] { Host().PostMessage("Bridge", "Early", "1"); });
  t.join();
  engine_.StepFrames(1);
  EXPECT_TRUE(r->got.empty());
  EXPECT_EQ(Host().PendingMessages(), 1u);  // the game's first use on its thread attaches it
  EXPECT_TRUE(r->got.empty());              // not from inside Host()
  engine_.StepFrames(1);
  EXPECT_EQ(r->got, std::vector<std::string>{"Early:1"});
}

}  // namespace
