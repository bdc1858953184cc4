#pragma once
// The scene side of the pool: copies of a template node, waiting inactive under the pool's node,
// and the component that runs the per-frame check.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "framework/content/pool/object_pool.h"

namespace Com::ObjectPool::Pool::Vokt {

// A pooled copy: reads empty once something destroyed it.
using PooledObject = engine::Ref<engine::Node>;
using Handle = AutoRestoreHandle<PooledObject>;

// The checker of a handle, kept alive with the component that implements it.
template <class C>
CheckerPtr CheckerOf(C* component) {
  if (!component) return nullptr;
  return CheckerPtr(component->shared_from_this(), static_cast<const IAutoRestoreChecker*>(component));
}

class ModletFactory : public IObjectFactory<PooledObject> {
 public:
  ModletFactory(std::shared_ptr<const engine::Node> modlet, engine::Node* parent)
      : modlet(std::move(modlet)), parent(parent) {}

  PooledObject CreateObject(bool doActive) override;
  void DestroyObject(PooledObject t) override;
  void ActivateObject(PooledObject t) override;
  void UnActivateObject(PooledObject t) override;
  bool IsUsable(const PooledObject& t) const override { return t && t->IsAlive(); }

  std::shared_ptr<const engine::Node> modlet;
  engine::Ref<engine::Node> parent;
};

class VoktAutoRestoreObjectPool : public engine::Component, public IActiveRestoreObjectPool<PooledObject> {
 public:
  VoktAutoRestoreObjectPool() = default;
  VoktAutoRestoreObjectPool(const VoktAutoRestoreObjectPool& other);

  // Set by the builder before Init.
  std::shared_ptr<const engine::Node> modlet;
  engine::Node* parent = nullptr;
  int maxCount = 0;
  int initCount = 0;

  // Makes the pool and its idle copies; later calls do nothing.
  void Init();
  bool IsInitialised() const { return pool != nullptr; }
  int Id();

  // Before Init these hand out nothing and count zero.
  void CheckRestore() override;
  Handle Take() override;
  void Restore(Handle handle) override;
  void AddObject() override;
  int IdleCount() const override;
  int ActiveCount() const override;
  void Clear() override;

  std::shared_ptr<ActiveRestoreObjectPool<PooledObject>> pool;

 protected:
  void Update() override { CheckRestore(); }

 private:
  int id_ = -1;
  static inline int nextId_ = 0;
};

// Asks to go back once `time` seconds of game time have passed.
class TimeBaseChecker : public engine::Component, public IAutoRestoreChecker {
 public:
  float time = 0;
  void Init(float seconds) { time = seconds; }
  bool Restore() const override { return time <= 0; }

 protected:
  void Update() override;
};

}  // namespace Com::ObjectPool::Pool::Vokt
