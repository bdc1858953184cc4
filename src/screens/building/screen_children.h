#pragma once
// Finding a screen's children by their fixed relative names when it wakes, and reading its
// untyped show arguments. A child the template lacks is logged once and left null; every use
// checks, so a screen with a broken template still opens.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/log/log.h"
#include "framework/ui/panel_args.h"

namespace screens {

// The node at `path` under `root`, or null with a line naming the screen and the path.
engine::Node* ChildNode(engine::Node* root, std::string_view path, std::string_view owner);

// The component T of the node at `path`, or null (logged).
template <class T>
T* Child(engine::Node* root, std::string_view path, std::string_view owner) {
  engine::Node* n = ChildNode(root, path, owner);
  if (!n) return nullptr;
  T* c = n->GetComponent<T>();
  if (!c) engine::log::Error(std::string(owner) + ": " + std::string(path) + " lacks the component it needs");
  return c;
}

// Binds the ButtonEffect at `path` with the press effect on; false (logged) when there is none.
bool BindButton(engine::Node* root, std::string_view path, std::string_view owner, std::function<void()> action);

// Argument `index` as an integer: ints of any width, and the game's enums, are taken; anything
// else (or nothing) gives `fallback`.
std::int64_t ArgInt(const PanelArgs& args, std::size_t index, std::int64_t fallback);

// Shows or hides a node that may be missing.
inline void SetActive(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace screens
