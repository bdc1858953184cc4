/*
 * Keeps a date-time as one count of milliseconds since 0001-01-01 and converts it to and from
 * calendar fields. The factories and the adding methods hold the count within 0..kMaxMs. The
 * getters rely on that: with no negative count, plain division and remainder split it into day and
 * time of day.
 */
#include "player/records/date_time.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Days = std::chrono::sys_days;

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 to 1970-01-01, as the chrono calendar counts them.
int64_t DaysFromYear1ToUnix() {
  // Chrono counts days from 1970-01-01, so year 1 lies at -719162; negated and multiplied by
  // kMsPerDay, it equals kUnixEpochMs.
  return -Days(std::chrono::year{1} / 1 / 1).time_since_epoch().count();
}

int64_t Clamp(int64_t ms) {
  if (ms < 0) return 0;
  if (ms > DateTime::kMaxMs) return DateTime::kMaxMs;
  return ms;
}

std::chrono::year_month_day Date(int64_t ms) {
  const int64_t days = ms / kMsPerDay - DaysFromYear1ToUnix();
  return std::chrono::year_month_day(Days(std::chrono::days(days)));
}

}  // namespace

DateTime DateTime::FromUnixMilliseconds(int64_t ms) {
  // Saturating: a stamp near the int64 limits must not overflow the sum.
  if (ms > kMaxMs - kUnixEpochMs) return DateTime(kMaxMs);
  if (ms < -kUnixEpochMs) return DateTime(0);
  return DateTime(ms + kUnixEpochMs);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const auto d = Days(std::chrono::year{year} / month / day);
  const int64_t days = d.time_since_epoch().count() + DaysFromYear1ToUnix();
  // Time fields are not checked one by one, so an excess carries over: hour 24 gives 00:00 of the
  // next day.
  const int64_t ms = days * kMsPerDay + ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
  return DateTime(Clamp(ms));
}

int DateTime::Year() const { return static_cast<int>(Date(ms_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Date(ms_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Date(ms_).day())); }
int DateTime::Hour() const { return static_cast<int>(ms_ % kMsPerDay / 3'600'000); }
int DateTime::Minute() const { return static_cast<int>(ms_ % 3'600'000 / 60'000); }
int DateTime::Second() const { return static_cast<int>(ms_ % 60'000 / 1000); }
int DateTime::Millisecond() const { return static_cast<int>(ms_ % 1000); }

DateTime DateTime::AddMilliseconds(int64_t ms) const {
  // Compares with the room left instead of adding first, so an `ms` near the int64 limits cannot
  // overflow.
  if (ms > 0 && ms > kMaxMs - ms_) return DateTime(kMaxMs);
  if (ms < 0 && ms < -ms_) return DateTime(0);
  return DateTime(ms_ + ms);
}

DateTime DateTime::AddSeconds(double seconds) const {
  if (std::isnan(seconds)) return *this;
  const double ms = std::round(seconds * 1000.0);
  // The range is tested while the value is still a double, because casting one beyond int64 is
  // undefined.
  if (ms >= static_cast<double>(kMaxMs)) return DateTime(kMaxMs);
  if (ms <= -static_cast<double>(kMaxMs)) return DateTime(0);
  return AddMilliseconds(static_cast<int64_t>(ms));
}

std::string DateTime::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Year(), Month(), Day(), Hour(), Minute(),
                Second(), Millisecond());
  return buf;
}
