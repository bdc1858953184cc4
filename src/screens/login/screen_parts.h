#pragma once
// Finding a screen's children by relative name when it wakes, with a log line for each one the
// template lacks (the screen then skips what needs it).
#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/log/log.h"
#include "framework/ui/button_effect.h"

namespace screenparts {

template <class T>
T* Child(engine::Node* root, const std::string& path, const char* owner) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  T* c = n ? n->GetComponent<T>() : nullptr;
  if (!c) engine::log::Error(std::string(owner) + ": no " + path);
  return c;
}

// Binds the button at `path` once, with the press effect; adds the game's button when the node
// has only the engine's (or none).
inline void Bind(engine::Node* root, const std::string& path, const char* owner, std::function<void()> action) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  if (!n) {
    engine::log::Error(std::string(owner) + ": no button " + path);
    return;
  }
  auto* b = n->GetComponent<ButtonEffect>();
  if (!b) b = n->AddComponent<ButtonEffect>();
  b->AddListener(std::move(action), true);
}

}  // namespace screenparts
