#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/time/routine.h"

namespace engine {

class Node;
class Engine;
class CloneMap;

// A behaviour attached to a node. Hooks, as the engine calls them:
// - Awake: once, when the component is first on a node active in the scene
//   (within AddComponent for an active node, within Instantiate for active
//   copies, or when its node is first activated).
// - OnEnable / OnDisable: each time it becomes active-and-enabled / stops
//   being so (node activation, SetEnabled, destruction).
// - Start: once, in the frame's start phase, before its first Update.
// - Update: every frame while active and enabled, in creation order.
// - OnDestroy: at the end of the frame Destroy was asked in, after OnDisable,
//   for components that were awake.
// A hook that throws is logged and only that call ends.
class Component : public Object {
 public:
  Component() = default;
  // Copies carry the derived class's fields and the enabled flag only; the
  // copy belongs to no node and has run no hook.
  Component(const Component& other);
  ~Component() override;

  Node* GetNode() const { return node_; }
  Node& node() const { return *node_; }
  Engine* GetEngine() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on a node active in the scene.
  bool IsActiveAndEnabled() const;
  bool IsStarted() const { return started_; }
  bool IsAwake() const { return awake_; }

  // Registered name of the type, or its C++ name.
  std::string TypeName() const;

  // Fills the fields from a content template; the default reads nothing.
  virtual void ReadFields(const nlohmann::json& fields);
  // Copy for template instantiation. The default copies registered types
  // (ComponentRegistry::Register<T>); others override or derive Cloneable<T>.
  virtual std::shared_ptr<Component> Clone() const;
  // After an instantiation: point references into the template at the copies.
  virtual void AfterClone(const CloneMap& map);

  // Sibling components.
  template <class T> T* GetComponent() const;
  template <class T, class... A> T* AddComponent(A&&... args);

  // Delayed and repeating calls by operation name, on game time. They fire
  // while the node is hidden and stop when the component is destroyed.
  // A repeating call whose period elapsed several times in one frame fires
  // once per elapsed period; period <= 0 fires once per frame.
  void Invoke(std::string_view name, double delay, std::function<void()> fn);
  void InvokeRepeating(std::string_view name, double delay, double period, std::function<void()> fn);
  // The same with the operation registered under that name.
  void Invoke(std::string_view name, double delay);
  void InvokeRepeating(std::string_view name, double delay, double period);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;
  void SetOperation(std::string_view name, std::function<void()> fn);

  // Routines run up to their first wait within StartRoutine. They stop when
  // the component is destroyed or its node is deactivated. A routine can only
  // start on a node that is active in the scene (else: logged, empty handle).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Engine;
  friend class InvokeScheduler;
  friend class RoutineScheduler;
  friend void Destroy(Node*);
  friend void Destroy(Component*);

  // Hides Object's: a component that is destroyed drops out of its node's remembered lookups.
  void SetLifeState(State s);

  void RunAwake();
  void RunEnable();
  void RunDisable();
  void RunStart();
  void RunUpdate();
  void RunDestroy();

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool destroyCalled_ = false;
  std::uint64_t serial_ = 0;
  std::size_t liveIndex_ = 0;  // slot in the engine's update list
  int invokeCount_ = 0;
  int routineCount_ = 0;
  std::unordered_map<std::string, std::function<void()>> operations_;
};

// CRTP helper: `class Foo : public engine::Cloneable<Foo> { ... };` copies Foo
// with its copy constructor. Base may be another Component subclass.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

// Maps template objects to their copies during Instantiate.
class CloneMap {
 public:
  Node* Map(const Node* original) const;
  Component* Map(const Component* original) const;
  template <class T> T* MapAs(const T* original) const { return static_cast<T*>(Map(original)); }
  void Add(const Node* original, Node* copy) { nodes_[original] = copy; }
  void Add(const Component* original, Component* copy) { components_[original] = copy; }

 private:
  std::unordered_map<const Node*, Node*> nodes_;
  std::unordered_map<const Component*, Component*> components_;
};

}  // namespace engine

// Node needs Component complete; the sibling-component templates live there.
#include "engine/core/node.h"
