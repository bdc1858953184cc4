#include "player/records/timers.h"

#include <cmath>

namespace PlayerTimers {
namespace {

double Clamp01(double v) {
  if (std::isnan(v)) return 0;
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

double RemainingSeconds(const DateTime& finish, const DateTime& now) { return (finish - now).TotalSeconds(); }

double UpgradeProgress(double durationSeconds, const DateTime& finish, const DateTime& now) {
  if (!(durationSeconds > 0)) return 1;
  return Clamp01((durationSeconds - RemainingSeconds(finish, now)) / durationSeconds);
}

bool UpgradeDue(const DateTime& finish, const DateTime& now) { return RemainingSeconds(finish, now) < 0; }

DateTime TrainEnd(const DateTime& start, double durationSeconds) { return start.AddSeconds(durationSeconds); }

double TrainProgress(double durationSeconds, const DateTime& start, const DateTime& now) {
  if (!(durationSeconds > 0)) return 1;
  const double left = (TrainEnd(start, durationSeconds) - now).TotalSeconds();
  // Past the end: done. At the very start (and for a start still ahead) nothing has run yet;
  // the remainder of a whole duration would read as done and ask for the state at once.
  if (left <= 0) return 1;
  if (left >= durationSeconds) return 0;
  return Clamp01((durationSeconds - std::fmod(left, durationSeconds)) / durationSeconds);
}

bool TrainDue(double durationSeconds, const DateTime& start, const DateTime& now) {
  return TrainProgress(durationSeconds, start, now) >= 1;
}

}  // namespace PlayerTimers
