/*
 * Turns one untyped panel argument into text by testing the supported types in turn.
 */
#include "framework/ui/panel_args.h"

#include <cstdint>

#include <fmt/format.h>

std::string PanelArgText(const PanelArgs& args, std::size_t index) {
  if (index >= args.size()) return {};
  const std::any& a = args[index];
  // The pointer form of any_cast matches the exact stored type and gives null otherwise, without
  // converting: a stored short falls through to the empty result.
  if (auto* s = std::any_cast<std::string>(&a)) return *s;
  // A null C string becomes empty text, as std::string must not be built from null.
  if (auto* c = std::any_cast<const char*>(&a)) return *c ? *c : "";
  if (auto* i = std::any_cast<int>(&a)) return std::to_string(*i);
  if (auto* l = std::any_cast<long>(&a)) return std::to_string(*l);
  if (auto* ll = std::any_cast<long long>(&a)) return std::to_string(*ll);
  if (auto* u = std::any_cast<unsigned>(&a)) return std::to_string(*u);
  if (auto* u64 = std::any_cast<unsigned long>(&a)) return std::to_string(*u64);
  if (auto* f = std::any_cast<float>(&a)) return fmt::format("{}", *f);
  if (auto* d = std::any_cast<double>(&a)) return fmt::format("{}", *d);
  if (auto* b = std::any_cast<bool>(&a)) return *b ? "True" : "False";
  return {};
}
