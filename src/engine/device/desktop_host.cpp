/*
 * Answers host calls from tables, with no real host behind them. A call may post a message, looked
 * up first among the answers set on this object and then in the settings. Posting does not end the
 * call: the returned value is still searched for among system services, object handles and flags,
 * in that order, and is None when nothing matches.
 */
#include "engine/device/desktop_host.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine::device {

void DesktopHost::SetAnswer(std::string method, Answer answer) { answers_[std::move(method)] = std::move(answer); }

HostObject DesktopHost::Make(std::string description) { return HostObject{next_id_++, std::move(description)}; }

HostValue DesktopHost::GetStatic(std::string_view class_name, std::string_view field) {
  log::Info("host static " + std::string(class_name) + "." + std::string(field));
  const auto& texts = Settings().desktop_host.static_texts;
  // The table is keyed by the field alone; the class name only reaches the log.
  if (auto it = texts.find(field); it != texts.end()) return HostValue::Text(it->second);
  return HostValue::Of(Make(std::string(field)));
}

HostValue DesktopHost::Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) {
  log::Info("host call " + DescribeCall(target, method, args));
  const auto& host = Settings().desktop_host;
  const HostMessage* answer = nullptr;
  if (auto it = answers_.find(method); it != answers_.end()) {
    answer = &it->second;
  } else if (auto m = host.messages.find(method); m != host.messages.end()) {
    answer = &m->second;
  }
  if (answer) {
    PostMessage(answer->node, answer->message, answer->text);
    if (Engine* e = Engine::CurrentOrNull()) AttachTo(*e);
  }
  // Only a text first argument can name the new handle; an integer there leaves this null and the
  // fallback description is used.
  const auto* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
  // The bridge's own service lookup (HostBridge::GetSystemService).
  if (method == "getSystemService") return HostValue::Of(Make(name ? *name : "service"));
  if (auto it = host.object_calls.find(method); it != host.object_calls.end())
    return HostValue::Of(Make(name ? *name : it->second));
  if (auto it = host.flag_calls.find(method); it != host.flag_calls.end()) return HostValue::Bool(it->second);
  return HostValue::None();
}

}  // namespace engine::device
