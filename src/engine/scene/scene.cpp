/*
 * Maps indices to scene builders and switches between them in two steps: Load only records a
 * request, and RunPending carries it out.
 */
#include "engine/scene/scene.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/log/log.h"

namespace engine {

void SceneManager::Register(int index, std::string name, Builder build) {
  scenes_[index] = Entry{std::move(name), std::move(build)};
}

bool SceneManager::Has(int index) const { return scenes_.count(index) > 0; }

std::optional<int> SceneManager::IndexOf(std::string_view name) const {
  // With duplicate names the lowest index wins, as the map is ordered.
  for (auto& [i, e] : scenes_)
    if (e.name == name) return i;
  return std::nullopt;
}

bool SceneManager::Load(int index) {
  if (!Has(index)) {
    log::Error(fmt::format("LoadScene: no scene {}", index));
    return false;
  }
  pending_ = index;
  return true;
}

bool SceneManager::Load(std::string_view name) {
  auto i = IndexOf(name);
  if (!i) {
    log::Error(fmt::format("LoadScene: no scene \"{}\"", name));
    return false;
  }
  return Load(*i);
}

std::string SceneManager::ActiveName() const {
  auto it = scenes_.find(active_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void SceneManager::RunPending() {
  if (!pending_) return;
  const int index = *pending_;
  // Cleared before building, so a Load made by the builder survives for the next RunPending.
  pending_.reset();
  auto it = scenes_.find(index);
  if (it == scenes_.end()) return;
  engine_.ClearScene();
  // Set before the builder runs, which therefore already sees the new scene as active.
  active_ = index;
  log::Info(fmt::format("scene {} \"{}\" loading", index, it->second.name));
  // A copy keeps the running builder alive if it registers its own index again.
  auto build = it->second.build;
  if (build) SafeCall("scene builder", [&] { build(); });
  SceneLoaded.Raise(index);
}

}  // namespace engine
