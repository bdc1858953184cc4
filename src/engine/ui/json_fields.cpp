/*
 * Copies typed values out of a JSON object into fields the caller owns. The overloads look their
 * key up through At, check the JSON type and report whether a value was taken. A missing key
 * returns false and leaves `out` alone, so what the field held before serves as its default.
 */
#include "engine/ui/json_fields.h"

#include "engine/core/json_number.h"

#include <cstdlib>
#include <limits>

namespace engine::ui::fields {
namespace {
// Null also when `j` is not an object, so callers need just one check. The pointer leads into `j`
// and must not outlive it.
const nlohmann::json* At(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}
}  // namespace

// Templates are downloaded content: a number past what the field can hold reads as missing.
bool AsFloat(const nlohmann::json& v, float& out) { return JsonToFloat(v, out); }

bool Get(const nlohmann::json& j, const char* key, Vec2& out) {
  const auto* v = At(j, key);
  if (!v) return false;
  // Both numbers must be readable or nothing is written; further elements are ignored.
  if (v->is_array() && v->size() >= 2) {
    Vec2 r;
    if (!AsFloat((*v)[0], r.x) || !AsFloat((*v)[1], r.y)) return false;
    out = r;
    return true;
  }
  if (v->is_object()) {
    // Starts from the current value, so {"x": 5} on (1, -1) gives (5, -1). The object form returns
    // true even if it names no component.
    Vec2 r = out;
    if (v->contains("x")) AsFloat((*v)["x"], r.x);
    if (v->contains("y")) AsFloat((*v)["y"], r.y);
    out = r;
    return true;
  }
  return false;
}

bool Get(const nlohmann::json& j, const char* key, Vec3& out) {
  const auto* v = At(j, key);
  if (!v) return false;
  if (v->is_array() && v->size() >= 2) {
    // Two elements are enough here, and z then keeps its current value.
    Vec3 r = out;
    if (!AsFloat((*v)[0], r.x) || !AsFloat((*v)[1], r.y)) return false;
    if (v->size() >= 3) AsFloat((*v)[2], r.z);
    out = r;
    return true;
  }
  if (v->is_object()) {
    Vec3 r = out;
    if (v->contains("x")) AsFloat((*v)["x"], r.x);
    if (v->contains("y")) AsFloat((*v)["y"], r.y);
    if (v->contains("z")) AsFloat((*v)["z"], r.z);
    out = r;
    return true;
  }
  return false;
}

bool Get(const nlohmann::json& j, const char* key, Color& out) {
  const auto* v = At(j, key);
  if (!v) return false;
  if (v->is_array() && v->size() >= 3) {
    Color c;
    if (!AsFloat((*v)[0], c.r) || !AsFloat((*v)[1], c.g) || !AsFloat((*v)[2], c.b)) return false;
    if (v->size() >= 4) AsFloat((*v)[3], c.a);
    out = c;
    return true;
  }
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    // Accepts #RRGGBB and #RRGGBBAA: "#FF8000" gives 255, 128, 0 and full alpha.
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    // Checked digit by digit because strtol would accept signs and blanks and stop quietly at a
    // bad character.
    for (std::size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    auto byte = [&](int i) { return static_cast<int>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)); };
    out = Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
    return true;
  }
  return false;
}

bool Get(const nlohmann::json& j, const char* key, float& out) {
  const auto* v = At(j, key);
  return v && AsFloat(*v, out);
}

bool Get(const nlohmann::json& j, const char* key, int& out) {
  const auto* v = At(j, key);
  if (!v || !v->is_number()) return false;
  const double d = v->get<double>();
  // Tested before the cast, since converting a double outside the int range is undefined. The
  // negated form also turns away NaN. Fractions are cut towards zero, so 2.7 gives 2 and -2.7
  // gives -2.
  if (!(d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0)) return false;
  out = static_cast<int>(d);
  return true;
}

bool Get(const nlohmann::json& j, const char* key, bool& out) {
  const auto* v = At(j, key);
  // Only true and false count; 0, 1 or "true" are refused.
  if (!v || !v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool Get(const nlohmann::json& j, const char* key, std::string& out) {
  const auto* v = At(j, key);
  if (!v || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

}  // namespace engine::ui::fields
