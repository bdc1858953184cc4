#include "engine/device/host_bridge.h"

#include <fmt/format.h>


#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/device/desktop_host.h"
#include "engine/log/log.h"

namespace engine::device {
namespace {

// Host threads reach the bridge too, so the slot is guarded; the bridge in it is replaced only
// while no host thread holds it (start-up, tests).
struct Slot {
  std::mutex mutex;
  std::unique_ptr<HostBridge> host;
};

Slot& Global() {
  static Slot slot;
  return slot;
}

HostBridge* CurrentHost() {
  std::lock_guard lock(Global().mutex);
  return Global().host.get();
}

}  // namespace

HostValue HostBridge::GetSystemService(const HostObject& context, std::string_view service) {
  return Call(context, "getSystemService", {std::string(service)});
}

void HostBridge::PostMessage(std::string node_name, std::string method, std::string text) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(node_name), std::move(method), std::move(text)});
}

std::size_t HostBridge::PendingMessages() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t HostBridge::DeliverMessages(Engine& engine) {
  std::deque<Message> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  std::size_t delivered = 0;
  for (const auto& m : batch) {
    Node* node = engine.FindNode(m.node);
    if (!node) {
      log::Error(fmt::format("host message {} for a missing node \"{}\"", m.method, m.node));
      continue;
    }
    bool any = false;
    const auto components = node->Components();
    for (const auto& c : components) {
      auto* receiver = dynamic_cast<HostMessageReceiver*>(c.get());
      if (!receiver || !c->IsActiveAndEnabled()) continue;
      any = true;
      SafeCall("host message", c.get(), [&] { receiver->OnHostMessage(m.method, m.text); });
    }
    if (any)
      ++delivered;
    else
      log::Error(fmt::format("host message {}: node \"{}\" has no receiver", m.method, m.node));
  }
  return delivered;
}

HostBridge& Host() {
  HostBridge* host = nullptr;
  {
    std::lock_guard lock(Global().mutex);
    if (!Global().host) Global().host = std::make_unique<DesktopHost>();
    host = Global().host.get();
  }
  // The current engine is per thread: a host thread has none, so only the engine's own thread
  // touches its frame systems.
  if (Engine* e = Engine::CurrentOrNull()) AttachTo(*e);
  return *host;
}

void SetHost(std::unique_ptr<HostBridge> host) {
  {
    std::lock_guard lock(Global().mutex);
    Global().host.swap(host);
  }
  // The old bridge goes outside the lock: its destructor may log or reach the bridge.
  host.reset();
}

void AttachTo(Engine& engine) {
  static const int key = 0;
  if (engine.HasFrameSystems(&key)) return;
  Engine* e = &engine;
  engine.AddFrameSystem(Phase::Input, &key, [e] {
    if (HostBridge* host = CurrentHost(); host && host->PendingMessages() > 0) host->DeliverMessages(*e);
  });
}

std::string DescribeCall(const HostObject& target, std::string_view method, const std::vector<HostArg>& args) {
  std::string out = (target.description.empty() ? std::string("?") : target.description) + "." + std::string(method) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    if (const auto* s = std::get_if<std::string>(&args[i]))
      out += "\"" + *s + "\"";
    else if (const auto* n = std::get_if<std::int32_t>(&args[i]))
      out += std::to_string(*n);
    else
      out += std::to_string(std::get<std::int64_t>(args[i])) + "L";
  }
  return out + ")";
}

}  // namespace engine::device
