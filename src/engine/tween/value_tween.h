/*
 * Builds tweens for value types beyond float. The Vec2, Vec3 and Color overloads forward to one
 * template, which fills a core with getter, setter, end value and duration, registers it, and
 * returns a handle that shares that same core.
 */
#pragma once
#include <functional>

#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/tween/core.h"
#include "engine/tween/tween.h"

namespace engine::tween {

// A tween of any value type with + , - and * float (Vec2, Vec3, Color, ...).
template <class T>
Tween ToValue(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  auto c = std::make_shared<detail::ValueCore<T>>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->end = end;
  // A negative duration counts as zero: -0.5 gives a tween of no length.
  c->duration = duration < 0 ? 0 : duration;
  detail::Register(c);
  return Tween(c);
}

inline Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float d) {
  return ToValue<Vec2>(std::move(get), std::move(set), end, d);
}
inline Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float d) {
  return ToValue<Vec3>(std::move(get), std::move(set), end, d);
}
inline Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
  return ToValue<Color>(std::move(get), std::move(set), end, d);
}

}  // namespace engine::tween
