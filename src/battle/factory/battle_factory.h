#pragma once
// The shared frame of the battle object factories. Each factory is a component on the root
// object of its kind's pool (made by the Global pool builders): it takes an object from the
// pool, parents and places it, activates it, gets or adds the object's component, initialises
// it and registers the component as the object's return checker. The factories differ only in
// the pool they serve, the placement and the initialisation.
//
// A factory never takes objects back itself: the pool does at its per-frame check once the
// component's Restore reads true. A missing pool or template makes a create give nothing and
// log; callers skip the object.
#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/log/log.h"
#include "framework/content/pool/vokt.h"
#include "framework/core/type_name.h"
#include "framework/ui/ui_panel_behaviour.h"

namespace BattleFactories {

using Pool = Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool;

// What the frame does to the taken object between parenting and activation.
using Placement = std::function<void(engine::Node&)>;

template <class Self>
class Factory : public UIPanelBehaviour {
 public:
  // The live factory of this kind, or null while no such pool exists.
  static inline Self* Instance = nullptr;

  // The pool component on the factory's own object.
  Pool* pool = nullptr;

  // Instance, or null with a log line naming what was to be made (callers skip it then).
  static Self* Live(std::string_view what) {
    if (!Instance) engine::log::Error(PanelTypeName<Self>() + ": no pool, no " + std::string(what));
    return Instance;
  }

  void OnAwake() override {
    Instance = static_cast<Self*>(this);
    pool = t ? t->GetComponent<Pool>() : nullptr;
  }

  // Destroys every object of the pool, idle or handed out, then forgets the instance.
  void OnBeginDestroy() override {
    if (pool) pool->Clear();
    OnPoolGone();
    if (Instance == static_cast<Self*>(this)) Instance = nullptr;
  }

 protected:
  // After the pool has been cleared: a kind whose objects sit in a static list empties it.
  virtual void OnPoolGone() {}

  // The frame: take, parent (world position kept), place, activate, get or add C, initialise,
  // register the checker, return. Nothing (logged) when the pool hands out no object.
  template <class C, class Init>
  C* Make(engine::Node* parent, const Placement& place, bool activate, Init&& init) {
    const std::string& name = PanelTypeName<Self>();
    if (!pool || !pool->IsInitialised()) {
      engine::log::Error(name + ": no pool to take from");
      return nullptr;
    }
    auto handle = pool->Take();
    engine::Node* node = handle ? handle->Get().Get() : nullptr;
    if (!node) {
      engine::log::Error(name + ": the pool gave no object (no template)");
      if (handle) pool->Restore(handle);
      return nullptr;
    }
    node->SetParent(parent, true);
    if (place) place(*node);
    if (activate) node->SetActive(true);
    C* c = LiveComponent<C>(*node);
    if (!c) c = node->AddComponent<C>();
    init(*c);
    handle->SetRestore(Com::ObjectPool::Pool::Vokt::CheckerOf(c));
    return c;
  }

  // The object's C that is not on its way out. Towers, blades and crushers destroy their own
  // component when they leave, and the pool can take the object back and hand it out again in
  // the same frame, while that component still waits for its end-of-frame destruction: reused,
  // it would be initialised and then destroyed under the new use. It stays switched off (no
  // hook of it runs on the new use) and the caller adds a new one.
  template <class C>
  static C* LiveComponent(engine::Node& node) {
    for (C* found : node.GetComponents<C>()) {
      if (found->IsAlive()) return found;
      found->SetEnabled(false);
    }
    return nullptr;
  }

  // The placement most kinds use: position, then rotation zero and scale one.
  static Placement At(engine::Vec3 position) {
    return [position](engine::Node& n) {
      n.SetLocalPosition(position);
      n.SetLocalRotation(0);
      n.SetLocalScale(engine::Vec3::One());
    };
  }
};

}  // namespace BattleFactories
