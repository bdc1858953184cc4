#pragma once
#include <map>
#include <string>

#include "engine/core/settings.h"
#include "engine/device/host_bridge.h"

namespace engine::device {

// Stands in for the phone's host on the desktop: logs every call and answers the way the
// application's settings say a host would (EngineSettings::desktop_host): static texts, object
// handles, true or false, and messages posted back to a named node, which arrive in the next
// frame. A system service is a new handle named after the service.
class DesktopHost : public HostBridge {
 public:
  HostValue GetStatic(std::string_view class_name, std::string_view field) override;
  using HostBridge::Call;
  HostValue Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) override;

  // The message a call of `method` is answered with, over what the settings say (tests).
  using Answer = HostMessage;
  void SetAnswer(std::string method, Answer answer);

 private:
  HostObject Make(std::string description);
  int next_id_ = 1;
  std::map<std::string, Answer, std::less<>> answers_;
};

}  // namespace engine::device
