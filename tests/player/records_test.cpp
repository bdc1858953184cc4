// The player records: server times as calendar date-times, the upgrade and training timers
// against the server clock, layout positions, and tower rows that follow the level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/tables/global_config.h"
#include "player/records/date_time.h"
#include "player/records/timers.h"
#include "player/records/tower_data.h"
#include "support/table_test_util.h"

namespace {

constexpr int64_t kDayMs = 86'400'000;

TEST(DateTime, ServerTimesAreMillisecondsAfterTheStartOf1970) {
  struct Case {
    int64_t ms;
    const char* shown;
  } cases[] = {
      {0, "1970-01-01 00:00:00.000"},
      {kDayMs + 123, "1970-01-02 00:00:00.123"},
      {-1, "1969-12-31 23:59:59.999"},
      {951'782'400'000, "2000-02-29 00:00:00.000"},  // a leap day
      {1'767'225'599'999, "2025-12-31 23:59:59.999"},
      // Far outside the calendar: held at its edges, no overflow.
      {std::numeric_limits<int64_t>::max(), "9999-12-31 23:59:59.999"},
      {std::numeric_limits<int64_t>::min(), "0001-01-01 00:00:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTime::FromUnixMilliseconds(c.ms).ToString(), c.shown) << c.ms;
  }
  EXPECT_EQ(DateTime::FromUnixMilliseconds(kDayMs + 123).UnixMilliseconds(), kDayMs + 123);
}

TEST(DateTime, AFieldNoReplySetIsTheCalendarsZero) {
  const DateTime never;
  EXPECT_EQ(never.ToString(), "0001-01-01 00:00:00.000");
  EXPECT_LT(never, DateTime::UnixEpoch());
  // Its distance to a server time is a plain (very large) number of seconds.
  EXPECT_DOUBLE_EQ((DateTime::UnixEpoch() - never).TotalSeconds(), 62'135'596'800.0);
}

TEST(DateTime, DifferencesAreSecondsAsDoubles) {
  const DateTime a = DateTime::FromParts(2026, 12, 27, 18, 0, 0);
  const DateTime b = a.AddMilliseconds(150'250);
  EXPECT_DOUBLE_EQ((b - a).TotalSeconds(), 150.25);
  EXPECT_DOUBLE_EQ((a - b).TotalSeconds(), -150.25);
  EXPECT_EQ(a.AddSeconds(30).ToString(), "2026-12-27 18:00:30.000");
  EXPECT_EQ(DateTime().AddMilliseconds(-1), DateTime());  // nothing before year 1
}

TEST(Timers, BuildingUpgradeProgressAndItsRefresh) {
  const DateTime now = DateTime::FromUnixMilliseconds(1'700'000'000'000);
  const DateTime finish = now.AddSeconds(150);
  EXPECT_DOUBLE_EQ(PlayerTimers::UpgradeProgress(600, finish, now), 0.75);
  EXPECT_FALSE(PlayerTimers::UpgradeDue(finish, now));
  EXPECT_FALSE(PlayerTimers::UpgradeDue(finish, finish));  // exactly at the end: not yet
  const DateTime past = finish.AddMilliseconds(1);
  EXPECT_LT(PlayerTimers::RemainingSeconds(finish, past), 0);
  EXPECT_TRUE(PlayerTimers::UpgradeDue(finish, past));
  EXPECT_DOUBLE_EQ(PlayerTimers::UpgradeProgress(600, finish, past), 1.0);
}

TEST(Timers, ProgressStaysWithinZeroAndOneAndNeverDividesByZero) {
  const DateTime now = DateTime::FromUnixMilliseconds(1'700'000'000'000);
  struct Case {
    double duration;
    double remaining;
    double progress;
  } cases[] = {
      {600, 900, 0},     // a finish further away than the whole duration
      {600, -5, 1},      // past
      {0, 10, 1},        // no duration: done at once
      {-3, 10, 1},
      {std::nan(""), 10, 1},
  };
  for (const auto& c : cases) {
    const double p = PlayerTimers::UpgradeProgress(c.duration, now.AddSeconds(c.remaining), now);
    EXPECT_DOUBLE_EQ(p, c.progress) << c.duration << " " << c.remaining;
  }
}

TEST(Timers, TrainingSlotProgressAndItsRefresh) {
  const DateTime now = DateTime::FromUnixMilliseconds(1'700'000'000'000);
  const DateTime start = now.AddSeconds(-10);
  EXPECT_NEAR(PlayerTimers::TrainProgress(30, start, now), 1.0 / 3.0, 1e-12);
  EXPECT_FALSE(PlayerTimers::TrainDue(30, start, now));
  EXPECT_EQ(PlayerTimers::TrainEnd(start, 30), now.AddSeconds(20));
  EXPECT_TRUE(PlayerTimers::TrainDue(30, start, start.AddSeconds(30)));
  EXPECT_TRUE(PlayerTimers::TrainDue(30, start, start.AddSeconds(95)));
  // The reply that starts a unit carries the server's own time: nothing has run yet, and the
  // state is not asked for again at once.
  EXPECT_DOUBLE_EQ(PlayerTimers::TrainProgress(30, now, now), 0);
  EXPECT_FALSE(PlayerTimers::TrainDue(30, now, now));
  // A training time of 0 finishes at once.
  EXPECT_TRUE(PlayerTimers::TrainDue(0, now, now));
}

TEST(EmbattleTowerData, PositionsAreWholeUnitsTowardZero) {
  struct Case {
    float in;
    int32_t out;
  } cases[] = {
      {119.9f, 119},
      {-40.7f, -40},
      {0.5f, 0},
      {-0.5f, 0},
      {1e20f, std::numeric_limits<int32_t>::max()},
      {-1e20f, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
      {std::nanf(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EmbattleTowerData::WholeUnits(c.in), c.out) << c.in;
}

class TowerRows : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    ASSERT_FALSE(GlobalConfig::towerList.empty());
  }
  void TearDown() override { GlobalConfig::InitBin(); }
};

TEST_F(TowerRows, SettingTheLevelLooksTheRowUpAgain) {
  const auto& first = GlobalConfig::towerList.front();
  TowerData t;
  t.TowerId = first->tower_id();
  t.SetTowerLevel(first->tower_level());
  ASSERT_TRUE(t.Reference);
  EXPECT_EQ(t.Reference, GlobalConfig::GetTowerReference(first->tower_id(), first->tower_level()));
  // Another level of the same kind, if the table has one, brings its own row.
  const auto levels = GlobalConfig::GetTowerList(first->tower_id());
  if (levels.size() > 1) {
    t.SetTowerLevel(levels[1]->tower_level());
    EXPECT_EQ(t.Reference, levels[1]);
  }
  // A level the table lacks leaves no row, not the old one.
  t.SetTowerLevel(100000);
  EXPECT_EQ(t.TowerLevel, 100000);
  EXPECT_FALSE(t.Reference);
}

}  // namespace
