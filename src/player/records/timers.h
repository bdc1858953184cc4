#pragma once
// The arithmetic of the upgrade and training timers against the server clock. Durations are in
// seconds; a duration of 0 or less counts as done at once, and every progress lies in 0..1.
#include "player/records/date_time.h"

namespace PlayerTimers {

// An upgrade ending at `finish`: (duration - (finish - now)) / duration, within 0..1.
double UpgradeProgress(double durationSeconds, const DateTime& finish, const DateTime& now);
// Seconds left until `finish`; negative once it has passed.
double RemainingSeconds(const DateTime& finish, const DateTime& now);
// The refresh request is due once the finish time has passed (remaining below 0).
bool UpgradeDue(const DateTime& finish, const DateTime& now);

// The unit in training started at `start` and ends `duration` seconds later.
DateTime TrainEnd(const DateTime& start, double durationSeconds);
// (duration - fmod(end - now, duration)) / duration, within 0..1: 0 at the unit's start, 1 once
// its end has passed and for a duration of 0 or less.
double TrainProgress(double durationSeconds, const DateTime& start, const DateTime& now);
// The refresh request is due once the progress reaches 1.
bool TrainDue(double durationSeconds, const DateTime& start, const DateTime& now);

}  // namespace PlayerTimers
