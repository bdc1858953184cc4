/*
 * Records each request before looking up its prepared answer, so requests without an answer are
 * recorded too.
 */
#include "engine/device/recording_host.h"

namespace engine::device {

HostValue RecordingHost::GetStatic(std::string_view class_name, std::string_view field) {
  // The joined key, such as "Build.MODEL", is both the recorded target and the name SetResult must
  // use.
  const std::string key = std::string(class_name) + "." + std::string(field);
  calls_.push_back(Record{key, {}, {}});
  if (auto it = results_.find(key); it != results_.end()) return it->second;
  return HostValue::Of(HostObject{next_id_++, std::string(field)});
}

HostValue RecordingHost::Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) {
  calls_.push_back(Record{target.description, std::string(method), args});
  // The target plays no part here: the same method on two objects gets the same answer.
  if (auto it = results_.find(method); it != results_.end()) return it->second;
  return HostValue::None();
}

std::vector<RecordingHost::Record> RecordingHost::CallsOf(std::string_view method) const {
  std::vector<Record> out;
  for (const auto& r : calls_)
    if (r.method == method) out.push_back(r);
  return out;
}

}  // namespace engine::device
