#pragma once
// Numbers read from content templates. Content is downloaded, so a number that
// no float can hold is refused rather than cast.
#include <nlohmann/json.hpp>

namespace engine {

// True and `out` set when `v` is a number within float range; otherwise `out` is untouched.
bool JsonToFloat(const nlohmann::json& v, float& out);

// The number under `key` of an object, or `fallback` when it is absent, not a
// number or out of float range.
float JsonFloatOr(const nlohmann::json& object, const char* key, float fallback);

}  // namespace engine
