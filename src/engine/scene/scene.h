#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class Engine;
class Node;

// Scenes registered by index, each built by code (the builder makes the
// scene's root nodes; it may load content to do so). A load asked for during
// a frame takes effect in the next frame's scene phase, right after input;
// asked for several times before then, only the last ask loads, once.
// Loading destroys every root that is not persistent (OnDisable, OnDestroy),
// then builds the new scene.
class SceneManager {
 public:
  using Builder = std::function<void()>;
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void Register(int index, std::string name, Builder build);
  bool Has(int index) const;
  std::optional<int> IndexOf(std::string_view name) const;

  // False (and logged) for an index that was never registered.
  bool Load(int index);
  bool Load(std::string_view name);
  bool LoadPending() const { return pending_.has_value(); }

  // -1 before the first load.
  int ActiveIndex() const { return active_; }
  std::string ActiveName() const;

  // Raised after a scene was built, with its index.
  Event<int> SceneLoaded;

  // The engine's scene phase.
  void RunPending();

 private:
  struct Entry {
    std::string name;
    Builder build;
  };
  Engine& engine_;
  std::map<int, Entry> scenes_;
  std::optional<int> pending_;
  int active_ = -1;
};

}  // namespace engine
