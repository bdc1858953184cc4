#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// Component types by name, so content templates can name the components of
// their nodes (the engine's own and the game's). Register explicitly at
// start-up: a static registration object in a static library may never be
// linked in.
//
//   engine::ComponentRegistry::Global().Register<Spinner>("Spinner");
//   node->AddComponentByName("Spinner", &fieldsJson);
//
// Registered types also get Clone for free through their copy constructor.
class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  using Cloner = std::function<std::shared_ptr<Component>(const Component&)>;

  static ComponentRegistry& Global();

  template <class T>
  void Register(std::string name) {
    Factory f;
    if constexpr (std::is_default_constructible_v<T>) f = [] { return std::make_shared<T>(); };
    Cloner cl;
    if constexpr (std::is_copy_constructible_v<T>)
      cl = [](const Component& c) -> std::shared_ptr<Component> {
        return std::make_shared<T>(static_cast<const T&>(c));
      };
    Register(std::move(name), std::type_index(typeid(T)), std::move(f), std::move(cl));
  }
  void Register(std::string name, std::type_index type, Factory factory, Cloner cloner);

  bool Has(std::string_view name) const;
  // nullptr for an unknown name.
  std::shared_ptr<Component> Create(std::string_view name) const;
  // Registered name of a type; empty when unregistered.
  std::string NameOf(std::type_index type) const;
  // nullptr when the type is unregistered or not copyable.
  std::shared_ptr<Component> CloneOf(const Component& c) const;
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    Factory factory;
    Cloner cloner;
  };
  std::unordered_map<std::string, std::shared_ptr<Entry>> byName_;
  std::unordered_map<std::type_index, std::shared_ptr<Entry>> byType_;
};

}  // namespace engine
