#pragma once
// Points on a quadratic curve for the yield flight.
#include <vector>

#include "engine/core/math.h"

class BezierUtils {
 public:
  BezierUtils() = delete;

  // n points at t = 1/n, 2/n, ..., 1: the start is left out, the last point is the end. None for
  // n < 1.
  static std::vector<engine::Vec3> GetBeizerList(engine::Vec3 startPoint, engine::Vec3 controlPoint,
                                                 engine::Vec3 endPoint, int segmentNum);
  // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p2.
  static engine::Vec3 CalculateCubicBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2);
};
