#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/device/host_bridge.h"

namespace engine::device {

// A host for tests: records every call and answers what it was told to.
class RecordingHost : public HostBridge {
 public:
  struct Record {
    std::string target;  // the object's description, or "class.field" for statics
    std::string method;
    std::vector<HostArg> args;
  };

  HostValue GetStatic(std::string_view class_name, std::string_view field) override;
  using HostBridge::Call;
  HostValue Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) override;

  // Answers by method name (or "Class.field" for statics). Without one, a
  // static answers a fresh object handle and a call answers None.
  void SetResult(std::string method_or_static, HostValue value) { results_[std::move(method_or_static)] = std::move(value); }

  const std::vector<Record>& Calls() const { return calls_; }
  // Calls of that method, in order.
  std::vector<Record> CallsOf(std::string_view method) const;
  void Clear() { calls_.clear(); }

 private:
  std::vector<Record> calls_;
  std::map<std::string, HostValue, std::less<>> results_;
  int next_id_ = 1;
};

}  // namespace engine::device
