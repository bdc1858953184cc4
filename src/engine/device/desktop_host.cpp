#include "engine/device/desktop_host.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine::device {

DesktopHost::DesktopHost() {
  answers_["onShowRewardVideoAD"] = Answer{"SDKManager", "OnShowRewardVideoADFinished", ""};
}

void DesktopHost::SetAnswer(std::string method, Answer answer) { answers_[std::move(method)] = std::move(answer); }

HostObject DesktopHost::Make(std::string description) { return HostObject{next_id_++, std::move(description)}; }

HostValue DesktopHost::GetStatic(std::string_view class_name, std::string_view field) {
  log::Info("host static " + std::string(class_name) + "." + std::string(field));
  // The one static text the game reads: the name of the vibrator service.
  if (field == "VIBRATOR_SERVICE") return HostValue::Text("vibrator");
  return HostValue::Of(Make(std::string(field)));
}

HostValue DesktopHost::Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) {
  log::Info("host call " + DescribeCall(target, method, args));
  if (auto it = answers_.find(method); it != answers_.end()) {
    PostMessage(it->second.node, it->second.message, it->second.text);
    if (Engine* e = Engine::CurrentOrNull()) AttachTo(*e);
  }
  if (method == "getSystemService") {
    const auto* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
    return HostValue::Of(Make(name ? *name : "service"));
  }
  if (method == "getApplicationContext") return HostValue::Of(Make("context"));
  if (method == "hasVibrator") return HostValue::Bool(false);
  return HostValue::None();
}

}  // namespace engine::device
