/*
 * Looks up a screen's child nodes and buttons by path and unpacks its show arguments. BindButton
 * goes through Child and so through ChildNode, which logs a missing path, so callers only need to
 * test the result.
 */
#include "screens/building/screen_children.h"

#include "framework/core/define.h"
#include "framework/ui/button_effect.h"
#include "player/player_system.h"

namespace screens {

engine::Node* ChildNode(engine::Node* root, std::string_view path, std::string_view owner) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  if (!n) engine::log::Error(std::string(owner) + ": no child " + std::string(path));
  return n;
}

bool BindButton(engine::Node* root, std::string_view path, std::string_view owner, std::function<void()> action) {
  auto* b = Child<ButtonEffect>(root, path, owner);
  if (!b) return false;
  b->AddListener(std::move(action), true);
  return true;
}

std::int64_t ArgInt(const PanelArgs& args, std::size_t index, std::int64_t fallback) {
  if (index >= args.size()) return fallback;
  // any_cast matches the exact stored type only, so an enum is not found as int and each accepted
  // type needs its own line. A type not listed here, such as bool or double, gives the fallback.
  const std::any& a = args[index];
  if (auto* v = std::any_cast<int>(&a)) return *v;
  if (auto* v = std::any_cast<long>(&a)) return *v;
  if (auto* v = std::any_cast<long long>(&a)) return *v;
  if (auto* v = std::any_cast<unsigned>(&a)) return *v;
  if (auto* v = std::any_cast<short>(&a)) return *v;
  if (auto* v = std::any_cast<PlayerSystem::ConditionType>(&a)) return *v;
  if (auto* v = std::any_cast<proto::BuildingLevelReference::BuildingType>(&a)) return *v;
  if (auto* v = std::any_cast<Define::OpenTrainMonsterType>(&a)) return static_cast<std::int64_t>(*v);
  if (auto* v = std::any_cast<Define::GuideType>(&a)) return static_cast<std::int64_t>(*v);
  return fallback;
}

}  // namespace screens
