#include "screens/building/speedup_price.h"

#include <cmath>

namespace SpeedupPrice {

namespace {
// Far beyond any upgrade; keeps the cast defined.
constexpr double kMaxSeconds = 2e9;
}  // namespace

long long RoundHalfEven(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  if (seconds > kMaxSeconds) seconds = kMaxSeconds;
  const double whole = std::floor(seconds);
  const double fraction = seconds - whole;
  auto n = static_cast<long long>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && n % 2 != 0)) ++n;
  return n;
}

int Diamonds(double remainingSeconds) { return static_cast<int>(RoundHalfEven(remainingSeconds) / 180 + 1); }

}  // namespace SpeedupPrice
