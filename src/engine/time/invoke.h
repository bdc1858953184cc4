#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class Engine;

// Delayed and repeating calls by operation name, owned by a component and
// timed on game time. Components reach it through Component::Invoke & co.
class InvokeScheduler {
 public:
  explicit InvokeScheduler(Engine& engine) : engine_(engine) {}
  void Add(Component* owner, std::string_view name, double delay, double period, bool repeating,
           std::function<void()> fn);
  void Cancel(Component* owner, std::string_view name);
  void CancelAll(Component* owner);
  bool IsInvoking(const Component* owner, std::string_view name) const;
  bool IsInvoking(const Component* owner) const;
  // Fires every due call; calls added while running wait for the next frame.
  void RunFrame();
  void Clear();
  std::size_t Count() const;

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Component> owner;
    Component* ownerRaw;
    std::string name;
    double due;
    double period;
    bool repeating;
    bool cancelled = false;
    std::function<void()> fn;
  };
  void Drop(Entry& e);
  void Compact();

  Engine& engine_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  std::uint64_t runLimit_ = 0;  // ids above this were added during RunFrame
  bool running_ = false;
};

}  // namespace engine
