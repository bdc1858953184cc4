/*
 * Narrows a float board position to an int32.
 */
#include "player/records/tower_data.h"

#include <cmath>
#include <limits>

int32_t EmbattleTowerData::WholeUnits(float position) {
  if (std::isnan(position)) return 0;
  const double whole = std::trunc(static_cast<double>(position));
  // Compared as double, which holds both int32 limits exactly; a float would round 2147483647 up
  // to 2147483648.
  if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}
