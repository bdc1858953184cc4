/*
 * Asks the C++ ABI for a readable type name and cuts it to the bare class name.
 */
#include "framework/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string DemangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> raw(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && raw ? raw.get() : type.name();
  // Drop template arguments and namespaces: "a::b::Foo" -> "Foo".
  if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
  // Template arguments must be gone first: "a::Foo<b::Bar>" would otherwise give "Bar>".
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}
