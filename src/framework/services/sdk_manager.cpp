/*
 * Forwards advertisement, analytics and vibration requests to the host application by method name.
 * Awake reads the activity, vibrator and context handles that the later calls go through, so
 * callers should reach the object by GetInstance, which creates it when needed. A rewarded video
 * is the one round trip: its callback is stored, the host is asked to show the video, and the
 * host's message back runs the callback.
 */
#include "framework/services/sdk_manager.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/core/mdebug.h"

namespace {

engine::device::HostValue CallActivity(std::string_view method, const std::vector<engine::device::HostArg>& args = {}) {
  return engine::device::Host().Call(SDKManager::androidJavaObject, method, args);
}

// Stands for the platform's own default vibration length.
constexpr std::int64_t kDefaultVibrateMs = 500;

}  // namespace

SDKManager* SDKManager::GetInstance() {
  // An instance that no longer reports itself alive is replaced by one on a new node.
  if (Instance && Instance->IsAlive()) return Instance;
  engine::Node* node = engine::Node::Create("SDKManager");
  engine::DontDestroyOnLoad(node);
  return node->AddComponent<SDKManager>();
}

void SDKManager::Awake() {
  Instance = this;
  auto& host = engine::device::Host();
  androidJavaObject = host.GetStatic(kPlayerClass, kActivityField).object;
  vibrator = host.GetSystemService(androidJavaObject, "vibrator").object;
  context = host.Call(androidJavaObject, "getApplicationContext").object;
}

void SDKManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SDKManager::SetAnalytics(const std::string& analytics) { CallActivity("setAnalytics", {analytics}); }

// The two names are crossed on purpose: the host's methods are named that way round.
void SDKManager::ShowFullScreenAD() { CallActivity("onShowInterstitialAD"); }
void SDKManager::ShowInterstitialAD() { CallActivity("onShowFullScreenAD"); }

void SDKManager::ShowRewardVideoAD(std::function<void()> action) {
  // Stored before the host call, so the callback is in place whenever the message arrives; a
  // second request replaces one still pending.
  eventShowRewardVideoFinished = std::move(action);
  CallActivity(kShowRewardVideo);
}

void SDKManager::OnShowRewardVideoADFinished(const std::string&) {
  // Once per video: a repeated message must not hand out the reward again.
  auto action = std::move(eventShowRewardVideoFinished);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly before
  // the action runs, which may itself ask for another video.
  eventShowRewardVideoFinished = nullptr;
  if (action) action();
}

void SDKManager::OnHostMessage(std::string_view method, std::string_view text) {
  if (method == kRewardVideoFinished) OnShowRewardVideoADFinished(std::string(text));
}

void SDKManager::Vibrate(std::int64_t milliseconds) {
  engine::device::Host().Call(vibrator, "vibrate", {milliseconds});
}

void SDKManager::VibrateOnce(std::int64_t milliseconds) {
  if (!isOpenVibrate) return;
  // Zero or a negative length means the default: 0 vibrates for 500 ms, 40 for 40 ms.
  if (milliseconds <= 0) {
    Vibrate();
  } else {
    Vibrate(milliseconds);
  }
}

void SDKManager::Vibrate() { Vibrate(kDefaultVibrateMs); }

void SDKManager::Cancel() { engine::device::Host().Call(vibrator, "cancel"); }

void SDKManager::SetVibrateAvailable(bool on) {
  isOpenVibrate = on;
  // Switching off also cancels a vibration already running.
  if (!on) Cancel();
  MDebug::Log(std::string("VibrateSystem State: ") + (on ? "True" : "False"));
}

bool SDKManager::HasVibrator() {
  auto& host = engine::device::Host();
  const std::string service = host.GetStatic("android.content.Context", "VIBRATOR_SERVICE").text;
  const engine::device::HostObject svc = host.GetSystemService(context, service).object;
  const engine::device::HostValue has = host.Call(svc, "hasVibrator");
  // An answer of any kind other than Bool counts as no vibrator.
  if (has.kind != engine::device::HostValue::Kind::Bool || !has.boolean) {
    engine::log::Error("VibrateSystem: Can't fint Vibrator on this platform.");
    return false;
  }
  return true;
}
