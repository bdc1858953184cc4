/*
 * Keeps component types in two tables, by name for building from content templates and by C++ type
 * for cloning and naming. Both tables share one entry, so a lookup either way reaches the same
 * factory and cloner.
 */
#include "engine/core/component_registry.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(std::string name, std::type_index type, Factory factory, Cloner cloner) {
  auto e = std::make_shared<Entry>(Entry{name, type, std::move(factory), std::move(cloner)});
  if (auto old = byName_.find(name); old != byName_.end() && old->second->type != type)
    log::Error(fmt::format("ComponentRegistry: \"{}\" now names another type", name));
  // A name or a type registered again takes the newest entry. One type under two names can be
  // created by either, while NameOf gives the later name.
  byName_[name] = e;
  byType_.insert_or_assign(type, e);
}

bool ComponentRegistry::Has(std::string_view name) const { return byName_.count(std::string(name)) > 0; }

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end() || !it->second->factory) return nullptr;
  return it->second->factory();
}

std::string ComponentRegistry::NameOf(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? std::string() : it->second->name;
}

std::shared_ptr<Component> ComponentRegistry::CloneOf(const Component& c) const {
  // typeid on the reference yields the object's dynamic type, so an unregistered subclass of a
  // registered type gives nullptr instead of a sliced copy.
  auto it = byType_.find(std::type_index(typeid(c)));
  if (it == byType_.end() || !it->second->cloner) return nullptr;
  return it->second->cloner(c);
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, e] : byName_) out.push_back(name);
  return out;
}

}  // namespace engine
