#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::device {

// A handle to an object on the host side (an activity, a service).
struct HostObject {
  int id = 0;  // 0: none
  std::string description;
  bool Valid() const { return id != 0; }
};

// Arguments of a host call: texts and integers (32 or 64 bits, as the host
// method declares them).
using HostArg = std::variant<std::string, std::int32_t, std::int64_t>;

// What a host call answers.
struct HostValue {
  enum class Kind { None, Bool, Int, Text, Object };
  Kind kind = Kind::None;
  bool boolean = false;
  std::int64_t integer = 0;
  std::string text;
  HostObject object;

  static HostValue None() { return {}; }
  static HostValue Bool(bool b) { HostValue v; v.kind = Kind::Bool; v.boolean = b; return v; }
  static HostValue Int(std::int64_t i) { HostValue v; v.kind = Kind::Int; v.integer = i; return v; }
  static HostValue Text(std::string s) { HostValue v; v.kind = Kind::Text; v.text = std::move(s); return v; }
  static HostValue Of(HostObject o) { HostValue v; v.kind = Kind::Object; v.object = std::move(o); return v; }
};

// Implemented by components that take messages from the host:
//   class Bridge : public engine::Component, public engine::device::HostMessageReceiver
class HostMessageReceiver {
 public:
  virtual ~HostMessageReceiver() = default;
  // `method` is what the host named ("OnVideoFinished").
  virtual void OnHostMessage(std::string_view method, std::string_view text) = 0;
};

// The bridge to the application hosting the game. Calls go out at once, from
// the game's thread; messages from the host are queued (from any thread) and
// handed, on the engine's thread in the frame's input phase, to the receivers
// on the active node of that name.
class HostBridge {
 public:
  virtual ~HostBridge() = default;

  virtual HostValue GetStatic(std::string_view class_name, std::string_view field) = 0;
  virtual HostValue Call(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) = 0;
  HostValue Call(const HostObject& target, std::string_view method) { return Call(target, method, {}); }
  // The named system service, through the context's own lookup.
  virtual HostValue GetSystemService(const HostObject& context, std::string_view service);

  // Host to game. Safe to call from any thread: it only queues.
  void PostMessage(std::string node_name, std::string method, std::string text);
  // Hands the queued messages out; returns how many found a receiver. On the
  // engine's thread.
  std::size_t DeliverMessages(Engine& engine);
  std::size_t PendingMessages() const;

 private:
  struct Message {
    std::string node, method, text;
  };
  mutable std::mutex mutex_;
  std::deque<Message> queue_;
};

// The process-wide bridge: the desktop host unless one was set. Safe from any
// thread. Reached on a thread with a current engine, it makes that engine
// deliver its messages; a host thread has none and attaches nothing, so its
// messages wait for the game to reach the bridge (or AttachTo) on its thread.
HostBridge& Host();
// Replaces the bridge (start-up, tests): not while a host thread holds it.
void SetHost(std::unique_ptr<HostBridge> host);
// Delivers the bridge's messages every frame on that engine (once per engine).
// On the engine's thread.
void AttachTo(Engine& engine);

// Text of a call for logs: activity.setAnalytics("start_pvp").
std::string DescribeCall(const HostObject& target, std::string_view method, const std::vector<HostArg>& args);

}  // namespace engine::device
