/*
 * Narrows through double, so the range test comes before the cast and a failed read leaves the
 * caller's value or the fallback.
 */
#include "engine/core/json_number.h"

#include <limits>

namespace engine {

bool JsonToFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  // NaN fails both comparisons, so the negated form refuses it too.
  if (!(d >= -kMax && d <= kMax)) return false;
  out = static_cast<float>(d);
  return true;
}

float JsonFloatOr(const nlohmann::json& object, const char* key, float fallback) {
  if (!object.is_object()) return fallback;
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  float out = fallback;
  return JsonToFloat(*it, out) ? out : fallback;
}

}  // namespace engine
