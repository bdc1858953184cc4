#pragma once
#include <map>
#include <string>

#include "engine/device/host_bridge.h"

namespace engine::device {

// Stands in for the phone's host on the desktop: logs every call and answers
// the way a host would. A rewarded video ends at once with the message
// "OnShowRewardVideoADFinished" to the node "SDKManager"; there is no vibrator.
class DesktopHost : public HostBridge {
 public:
  DesktopHost();
  HostValue GetStatic(std::string_view class_name, std::string_view field) override;
  using HostBridge::Call;
  HostValue Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) override;

  // The message a call of `method` is answered with (replaces the default).
  struct Answer {
    std::string node, message, text;
  };
  void SetAnswer(std::string method, Answer answer);

 private:
  HostObject Make(std::string description);
  int next_id_ = 1;
  std::map<std::string, Answer, std::less<>> answers_;
};

}  // namespace engine::device
