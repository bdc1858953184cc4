#pragma once
// A component of type T on the persistent object "GlobelScriptObject", made on first use.
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

inline constexpr const char* kGlobalScriptObjectName = "GlobelScriptObject";

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (T* live = instance_.Get(); live && live->IsAlive()) return live;
    engine::Node* holder = FindHolder();
    if (!holder) {
      holder = engine::Node::Create(kGlobalScriptObjectName);
      engine::DontDestroyOnLoad(holder);
    }
    T* c = holder->GetComponent<T>();
    if (!c) c = holder->AddComponent<T>();
    instance_ = c;
    return c;
  }

 private:
  // Searches the persistent roots first, then the scene, hidden or not.
  static engine::Node* FindHolder() {
    auto& e = engine::Engine::Current();
    for (auto* roots : {&e.PersistentRoots(), &e.SceneRoots()}) {
      for (const auto& r : *roots) {
        if (r->IsAlive() && r->Name() == kGlobalScriptObjectName) return r.get();
      }
    }
    return nullptr;
  }
  static inline engine::Ref<T> instance_;
};
