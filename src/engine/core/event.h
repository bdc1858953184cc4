#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/safe_call.h"

namespace engine {

// A multicast event. Handlers run in subscription order. A raise walks the
// subscriber list as it was when the raise began; a handler unsubscribed (or
// whose owning component was destroyed or asked to be) during the raise is
// not called after that. A handler that throws is logged and the raise goes
// on with the next one.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Id Subscribe(Handler h) { return Add(nullptr, {}, std::move(h)); }
  // Owner is any key to unsubscribe by later (usually `this`).
  Id Subscribe(const void* owner, Handler h) { return Add(owner, {}, std::move(h)); }
  // Owned by a component: also skipped once it is destroyed or going.
  Id Subscribe(Component* owner, Handler h) { return Add(owner, Ref<Component>(owner), std::move(h)); }

  void Unsubscribe(Id id) {
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
      if (e->id != id) return false;
      e->removed = true;
      return true;
    });
  }
  void UnsubscribeOwner(const void* owner) {
    if (!owner) return;
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
      if (e->owner != owner) return false;
      e->removed = true;
      return true;
    });
  }
  void UnsubscribeOwner(const Component* owner) { UnsubscribeOwner(static_cast<const void*>(owner)); }
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  bool HasOwner(const void* owner) const {
    for (auto& e : entries_)
      if (e->owner == owner) return true;
    return false;
  }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (e->removed) continue;
      if (e->owned) {
        Component* c = e->component.Get();
        if (!c || !c->IsAlive()) continue;
      }
      SafeCall("event handler", e->owned ? e->component.Get() : nullptr, [&] { e->handler(args...); });
    }
  }
  void operator()(Args... args) { Raise(args...); }

 private:
  struct Entry {
    Id id;
    const void* owner;
    bool owned;
    Ref<Component> component;
    Handler handler;
    bool removed = false;
  };
  Id Add(const void* owner, Ref<Component> comp, Handler h) {
    auto e = std::make_shared<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->owned = static_cast<bool>(comp);
    e->component = comp;
    e->handler = std::move(h);
    entries_.push_back(std::move(e));
    return entries_.back()->id;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Id nextId_ = 1;
};

}  // namespace engine
