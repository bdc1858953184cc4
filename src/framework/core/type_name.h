#pragma once
// The unqualified C++ name of a type ("TipPanel"): panels are found and made by it.
#include <string>
#include <typeinfo>

std::string DemangledTypeName(const std::type_info& type);

template <class T>
const std::string& PanelTypeName() {
  static const std::string name = DemangledTypeName(typeid(T));
  return name;
}
