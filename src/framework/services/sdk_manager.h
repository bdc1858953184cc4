#pragma once
// The bridge to the phone's host application: advertisements, analytics and vibration by host
// method name, and the one message back (a rewarded video has ended).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/device/host_bridge.h"

class SDKManager : public engine::Component, public engine::device::HostMessageReceiver {
 public:
  SDKManager() = default;
  SDKManager(const SDKManager&) = delete;

  static inline SDKManager* Instance = nullptr;

  // Host handles, read when the bridge wakes.
  static inline engine::device::HostObject androidJavaObject;
  static inline engine::device::HostObject vibrator;
  static inline engine::device::HostObject context;

  // Where the host activity is read from.
  static constexpr const char* kPlayerClass = "com.ramparts.engine.GamePlayer";
  static constexpr const char* kActivityField = "currentActivity";
  static constexpr const char* kShowRewardVideo = "onShowRewardVideoAD";
  static constexpr const char* kRewardVideoFinished = "OnShowRewardVideoADFinished";

  // Run once when the host reports the end of a rewarded video.
  std::function<void()> eventShowRewardVideoFinished;
  bool isOpenVibrate = true;

  // Makes the persistent object "SDKManager" on first use.
  static SDKManager* GetInstance();

  void SetAnalytics(const std::string& analytics);
  void ShowFullScreenAD();
  void ShowInterstitialAD();
  void ShowRewardVideoAD(std::function<void()> action);
  void OnShowRewardVideoADFinished(const std::string& text);

  void Vibrate(std::int64_t milliseconds);
  void VibrateOnce(std::int64_t milliseconds);
  void Vibrate();  // the platform's default vibration
  void Cancel();
  bool vibrateAvailable() const { return isOpenVibrate; }
  void SetVibrateAvailable(bool on);
  bool HasVibrator();

  void OnHostMessage(std::string_view method, std::string_view text) override;

  // Analytics event names.
  static std::string StartCustomEvent(int level) { return "start_custom_" + std::to_string(level); }
  static std::string CustomResultEvent(int level, bool victory) {
    return "custom_" + std::to_string(level) + (victory ? "_victory" : "_fail");
  }
  static constexpr const char* kStartPvp = "start_pvp";
  static constexpr const char* kPvpVictory = "pvp_victory";
  static constexpr const char* kPvpFail = "pvp_fail";

 protected:
  void Awake() override;
  void OnDestroy() override;
};
