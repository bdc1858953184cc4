/*
 * Samples a quadratic curve into points for a moving item, leaving out the start because the item
 * already stands there.
 */
#include "battle/yield/bezier_utils.h"

std::vector<engine::Vec3> BezierUtils::GetBeizerList(engine::Vec3 startPoint, engine::Vec3 controlPoint,
                                                     engine::Vec3 endPoint, int segmentNum) {
  std::vector<engine::Vec3> path;
  if (segmentNum < 1) return path;
  path.reserve(static_cast<std::size_t>(segmentNum));
  for (int i = 1; i <= segmentNum; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(segmentNum);
    path.push_back(CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
  }
  // Exactly the end, whatever the rounding of the last step.
  path.back() = endPoint;
  return path;
}

// The three weights add up to 1: t = 0.5 gives 0.25, 0.5 and 0.25, so the control point pulls the
// curve without lying on it.
engine::Vec3 BezierUtils::CalculateCubicBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}
