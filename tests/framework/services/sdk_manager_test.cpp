// The device bridge: the host's method names exactly, one bridge object, and a rewarded video
// that pays once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/device/recording_host.h"
#include "framework/services/sdk_manager.h"
#include "support/game_settings.h"

namespace {

class SdkTest : public ::testing::Test {
 protected:
  // SetHost takes ownership, so the plain pointer is taken before the move and stays usable while
  // this host is installed. The canned answers must be in place before the first GetInstance,
  // because the bridge asks for the vibrator service as it wakes.
  void SetUp() override {
    auto h = std::make_unique<engine::device::RecordingHost>();
    host = h.get();
    host->SetResult("hasVibrator", engine::device::HostValue::Bool(true));
    host->SetResult("android.content.Context.VIBRATOR_SERVICE", engine::device::HostValue::Text("vibrator"));
    engine::device::SetHost(std::move(h));
  }
  // The bridge is destroyed and given a frame to go while the recording host is still installed.
  // The static pointer is then cleared so that the next test's GetInstance starts from nothing.
  void TearDown() override {
    if (SDKManager::Instance) engine::Destroy(SDKManager::Instance->GetNode());
    e.StepFrames(1);
    SDKManager::Instance = nullptr;
    engine::device::SetHost(nullptr);
  }

  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    // Static field reads are recorded as "class.field".
    for (const auto& r : host->Calls()) out.push_back(r.method.empty() ? r.target : r.method);
    return out;
  }

  engine::Engine e;
  engine::device::RecordingHost* host = nullptr;
};

TEST_F(SdkTest, OneBridgeObjectAndItsHandlesOnWake) {
  SDKManager* a = SDKManager::GetInstance();
  SDKManager* b = SDKManager::GetInstance();
  EXPECT_EQ(a, b);
  int named = 0;
  for (const auto& r : e.PersistentRoots())
    if (r->Name() == "SDKManager") ++named;
  EXPECT_EQ(named, 1);
  ASSERT_GE(host->Calls().size(), 3u);
  // The order matters: the activity is read first, then asked for its vibrator service. The
  // argument "vibrator" is the canned value of the VIBRATOR_SERVICE field from SetUp, which shows
  // that the name is read from the host and not written into the bridge.
  EXPECT_EQ(host->Calls()[0].target, std::string(SDKManager::kPlayerClass) + ".currentActivity");
  EXPECT_EQ(host->Calls()[1].method, "getSystemService");
  EXPECT_EQ(std::get<std::string>(host->Calls()[1].args.at(0)), "vibrator");
  EXPECT_EQ(host->Calls()[2].method, "getApplicationContext");
}

TEST_F(SdkTest, CallsGoOutUnderTheHostsNames) {
  SDKManager* sdk = SDKManager::GetInstance();
  // Drops the calls made on waking, which the cases are not about.
  host->Clear();
  struct Case {
    std::function<void()> act;
    const char* method;
    std::vector<engine::device::HostArg> args;
  };
  const Case cases[] = {
      {[&] { sdk->SetAnalytics(SDKManager::kStartPvp); }, "setAnalytics", {std::string("start_pvp")}},
      {[&] { sdk->SetAnalytics(SDKManager::StartCustomEvent(3)); }, "setAnalytics", {std::string("start_custom_3")}},
      {[&] { sdk->SetAnalytics(SDKManager::CustomResultEvent(7, true)); }, "setAnalytics", {std::string("custom_7_victory")}},
      {[&] { sdk->SetAnalytics(SDKManager::CustomResultEvent(7, false)); }, "setAnalytics", {std::string("custom_7_fail")}},
      {[&] { sdk->SetAnalytics(SDKManager::kPvpVictory); }, "setAnalytics", {std::string("pvp_victory")}},
      {[&] { sdk->SetAnalytics(SDKManager::kPvpFail); }, "setAnalytics", {std::string("pvp_fail")}},
      {[&] { sdk->ShowFullScreenAD(); }, "onShowInterstitialAD", {}},
      {[&] { sdk->ShowInterstitialAD(); }, "onShowFullScreenAD", {}},
      {[&] { sdk->ShowRewardVideoAD(nullptr); }, "onShowRewardVideoAD", {}},
      {[&] { sdk->Vibrate(std::int64_t{120}); }, "vibrate", {std::int64_t{120}}},
      {[&] { sdk->VibrateOnce(40); }, "vibrate", {std::int64_t{40}}},
      {[&] { sdk->Cancel(); }, "cancel", {}},
  };
  for (const auto& c : cases) {
    // Emptied before every case, so a size of 1 proves that the action makes exactly one host
    // call.
    host->Clear();
    c.act();
    ASSERT_EQ(host->Calls().size(), 1u) << c.method;
    EXPECT_EQ(host->Calls()[0].method, c.method);
    // The comparison covers argument types too: VibrateOnce(40) is given a plain int but must go
    // out as a 64-bit 40.
    EXPECT_EQ(host->Calls()[0].args, c.args) << c.method;
  }
  host->Clear();
  sdk->SetVibrateAvailable(false);
  sdk->VibrateOnce(40);
  // With vibration switched off, the two calls together send a single "cancel" and no "vibrate".
  EXPECT_EQ(Methods(), std::vector<std::string>{"cancel"});
  host->Clear();
  // The service is looked up again for this question rather than taken from the handle fetched on
  // waking, hence three entries. The first is a static field read, so Methods lists its target.
  EXPECT_TRUE(sdk->HasVibrator());
  EXPECT_EQ(Methods(), (std::vector<std::string>{"android.content.Context.VIBRATOR_SERVICE", "getSystemService", "hasVibrator"}));
}

TEST_F(SdkTest, RewardedVideoPaysOnceAndANakedMessageDoesNothing) {
  SDKManager* sdk = SDKManager::GetInstance();
  int paid = 0;
  // No video has been asked for yet, so the message finds no reward waiting.
  engine::device::Host().PostMessage("SDKManager", SDKManager::kRewardVideoFinished, "");
  e.StepFrames(1);
  EXPECT_EQ(paid, 0);
  sdk->ShowRewardVideoAD([&] { ++paid; });
  engine::device::Host().PostMessage("SDKManager", SDKManager::kRewardVideoFinished, "ok");
  e.StepFrames(1);
  EXPECT_EQ(paid, 1);
  // The first finish used up the callback, so a repeated message pays nothing until another video
  // is shown.
  engine::device::Host().PostMessage("SDKManager", SDKManager::kRewardVideoFinished, "ok");
  e.StepFrames(1);
  EXPECT_EQ(paid, 1);
}

// On the desktop the game's settings make the host answer as the phone's does: the rewarded video
// ends at once (in the next frame) and there is no vibrator.
TEST_F(SdkTest, OnTheDesktopARewardedVideoEndsAtOnceAndThereIsNoVibrator) {
  testsupport::UseGameSettings();
  // This replaces the recording host, so `host` is not used below. It comes before GetInstance so
  // that the bridge wakes on the desktop host.
  engine::device::SetHost(nullptr);  // the desktop host
  SDKManager* sdk = SDKManager::GetInstance();
  int paid = 0;
  sdk->ShowRewardVideoAD([&] { ++paid; });
  // The reward does not arrive inside the call itself; callers can finish their own work before it
  // runs.
  EXPECT_EQ(paid, 0);
  e.StepFrames(1);
  EXPECT_EQ(paid, 1);
  // Two further frames would show a second payment if the finish were sent again.
  e.StepFrames(2);
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(sdk->HasVibrator());
  // The settings belong to the process, not to this fixture's engine, so they are put back for the
  // tests that follow.
  engine::Configure({});
}

}  // namespace
