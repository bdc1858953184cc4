#pragma once
// A calendar date-time without a time zone, to the millisecond, as the player records keep the
// server's times. The zero value is 0001-01-01 00:00:00 (a field no reply has set yet); a server
// time of n ms is 1970-01-01 00:00:00 plus n ms. Values stay within 0001-01-01 and
// 9999-12-31 23:59:59.999: a time stamp or a sum beyond that is held at the edge.
#include <chrono>
#include <cstdint>
#include <string>

// The difference of two date-times.
struct TimeSpan {
  int64_t milliseconds = 0;
  double TotalSeconds() const { return static_cast<double>(milliseconds) / 1000.0; }
  double TotalMilliseconds() const { return static_cast<double>(milliseconds); }
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

class DateTime {
 public:
  // Milliseconds from 0001-01-01 to 1970-01-01.
  static constexpr int64_t kUnixEpochMs = 62'135'596'800'000;
  // Milliseconds from 0001-01-01 to the last millisecond of 9999-12-31.
  static constexpr int64_t kMaxMs = 315'537'897'599'999;

  DateTime() = default;  // 0001-01-01 00:00:00

  // 1970-01-01 00:00:00 plus `ms` (negative goes back), held within the calendar's range.
  static DateTime FromUnixMilliseconds(int64_t ms);
  static DateTime UnixEpoch() { return FromUnixMilliseconds(0); }
  // From a calendar date and time of day.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);

  // Milliseconds since 0001-01-01 00:00:00.
  int64_t Milliseconds() const { return ms_; }
  // Milliseconds since 1970-01-01 00:00:00 (negative before it).
  int64_t UnixMilliseconds() const { return ms_ - kUnixEpochMs; }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;

  DateTime AddMilliseconds(int64_t ms) const;
  DateTime AddSeconds(double seconds) const;
  // "yyyy-MM-dd HH:mm:ss.fff".
  std::string ToString() const;

  friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return TimeSpan{a.ms_ - b.ms_}; }
  friend auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  explicit DateTime(int64_t ms) : ms_(ms) {}
  int64_t ms_ = 0;
};
