#pragma once
// Moving by position towards a point at a speed, as the weapons that are not thrown move.
#include <cmath>

#include "engine/core/math.h"

namespace WeaponMotion {

// `from` moved towards `to` by at most `step`, never past it.
inline engine::Vec3 MoveTowards(engine::Vec3 from, engine::Vec3 to, float step) {
  const engine::Vec3 d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len <= step || len == 0.0f) return to;
  return from + d * (step / len);
}

}  // namespace WeaponMotion
