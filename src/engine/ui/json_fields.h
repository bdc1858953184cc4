#pragma once
// Reading widget fields from content templates.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/math.h"
#include "engine/render/color.h"

namespace engine::ui::fields {

// [x, y] or {"x": .., "y": ..}.
bool Get(const nlohmann::json& j, const char* key, Vec2& out);
bool Get(const nlohmann::json& j, const char* key, Vec3& out);
// [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool Get(const nlohmann::json& j, const char* key, Color& out);
bool Get(const nlohmann::json& j, const char* key, float& out);
// One number a float can hold; false (out untouched) for anything else.
bool AsFloat(const nlohmann::json& v, float& out);
bool Get(const nlohmann::json& j, const char* key, int& out);
bool Get(const nlohmann::json& j, const char* key, bool& out);
bool Get(const nlohmann::json& j, const char* key, std::string& out);

// An enum by its name (case-sensitive) or its number.
template <class E, std::size_t N>
bool GetEnum(const nlohmann::json& j, const char* key, E& out, const char* const (&names)[N]) {
  if (!j.is_object() || !j.contains(key)) return false;
  const auto& v = j[key];
  if (v.is_number_integer()) {
    const auto i = v.get<long long>();
    if (i < 0 || i >= static_cast<long long>(N)) return false;
    out = static_cast<E>(i);
    return true;
  }
  if (!v.is_string()) return false;
  auto s = v.get<std::string>();
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

}  // namespace engine::ui::fields
