// The building and training timers of the world panel against the server clock: the upgrade
// bars, one refresh request per finished upgrade or unit answered by the local game server, the
// training unit that has only just started, the zero and missing table rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "home_fixture.h"

namespace {

using hometest::CT;
using hometest::HomeWorld;
namespace id = ProtoID;

class BuildingTimers : public HomeWorld {
 protected:
  // Upgrades a building through the real request; its finish time is the server's now + 60 s.
  void Levelup(CT type, bool* markup) {
    PlayerSystem::SendLevelupBuilding(type);
    ASSERT_TRUE(RunUntil([&] { return *markup && Idle(); }));
  }
};

TEST_F(BuildingTimers, TheBarFollowsTheServerClockAndOneRefreshGoesOutOnceTheUpgradeEnds) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  EXPECT_EQ(LevelText(CT::MainBase), "LV.1");
  EXPECT_FALSE(BarShown(CT::MainBase));
  ASSERT_NO_FATAL_FAILURE(Levelup(CT::MainBase, &PlayerData::MainBaseLevelMarkup));
  const int64_t finish = PlayerData::MainBaseLevelTime.UnixMilliseconds();
  ASSERT_EQ(finish, now + 60'000);  // the row's 60 s
  EXPECT_TRUE(BarShown(CT::MainBase));

  // 30 s of 60 left: half full.
  SetClock(finish - 30'000);
  Frames(7);
  EXPECT_NEAR(Bar(CT::MainBase)->Value(), 0.5f, 0.01f);
  SetClock(finish - 6'000);
  Frames(7);
  EXPECT_NEAR(Bar(CT::MainBase)->Value(), 0.9f, 0.01f);
  // Just before the end: nothing asked.
  SetClock(finish - 150);
  Frames(3);
  EXPECT_EQ(Received(id::C2SRefreshBuilding), 0);
  // The clock passes the finish time: one request, answered with the new level.
  SetClock(finish + 10);
  ASSERT_TRUE(RunUntil([&] { return Received(id::C2SRefreshBuilding) > 0; }, 10));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(id::C2SRefreshBuilding), 1);
  EXPECT_EQ(PlayerData::MainBaseLevel, 2);
  EXPECT_FALSE(PlayerData::MainBaseLevelMarkup);
  EXPECT_EQ(LevelText(CT::MainBase), "LV.2");
  EXPECT_FALSE(BarShown(CT::MainBase));
  Frames(30);
  EXPECT_EQ(Received(id::C2SRefreshBuilding), 1);
}

TEST_F(BuildingTimers, TwoUpgradesEndingInOneTickAreEachRefreshedOnce) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_NO_FATAL_FAILURE(Levelup(CT::GoldBase, &PlayerData::GoldBaseLevelMarkup));
  ASSERT_NO_FATAL_FAILURE(Levelup(CT::FoodBase, &PlayerData::FoodBaseLevelMarkup));
  // The first reply redraws every base and restarts the other's timer while its own request is
  // still out: that timer must not ask a second time.
  SetClock(std::max(PlayerData::GoldBaseLevelTime, PlayerData::FoodBaseLevelTime).UnixMilliseconds() + 10);
  ASSERT_TRUE(RunUntil([&] { return Received(id::C2SRefreshBuilding) >= 2; }, 10));
  ASSERT_TRUE(RunUntilIdle());
  Frames(20);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(id::C2SRefreshBuilding), 2);
  EXPECT_EQ(PlayerData::GoldBaseLevel, 2);
  EXPECT_EQ(PlayerData::FoodBaseLevel, 2);
  EXPECT_EQ(LevelText(CT::GoldBase), "LV.2");
  EXPECT_EQ(LevelText(CT::FoodBase), "LV.2");
  EXPECT_FALSE(BarShown(CT::GoldBase));
  EXPECT_FALSE(BarShown(CT::FoodBase));
}

TEST_F(BuildingTimers, ASpeedUpAnsweredByTheServerHidesTheBarWithoutARefresh) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_NO_FATAL_FAILURE(Levelup(CT::WoodBase, &PlayerData::WoodBaseLevelMarkup));
  EXPECT_TRUE(BarShown(CT::WoodBase));
  PlayerSystem::SendBuildingSpeedup(CT::WoodBase);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(PlayerData::WoodBaseLevel, 2);
  EXPECT_EQ(LevelText(CT::WoodBase), "LV.2");
  EXPECT_FALSE(BarShown(CT::WoodBase));
  SetClock(PlayerData::WoodBaseLevelTime.UnixMilliseconds() + 1000);
  Frames(10);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(id::C2SRefreshBuilding), 0);
}

TEST_F(BuildingTimers, ATrainingUnitIsReportedOnceWhenItsTimeRunsOutNotWhenItStarts) {
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());
  auto d = MonsterSystem::PVPMonsterDatas.front();
  auto row = GlobalConfig::GetConditionReference(d->MonsterId);
  ASSERT_TRUE(row);
  const int64_t t = row->time() * 1000LL;
  ASSERT_GT(t, 0);
  PlayerSystem::SendTrainMonster(d->MonsterId, 1);
  ASSERT_TRUE(RunUntil([&] { return d->MonsterTrainMarkup && Idle(); }));
  d = MonsterSystem::GetPVPMonsterData(d->MonsterId);
  const int64_t start = d->MonsterTrainTime.UnixMilliseconds();
  ASSERT_NEAR(static_cast<double>(start), static_cast<double>(now.load()), 5);

  // The unit has just started (its remaining time is the whole duration): not finished.
  SetClock(start);
  Frames(6);
  EXPECT_EQ(Received(id::C2SRefreshMonster), 0);
  EXPECT_TRUE(d->MonsterTrainMarkup);
  SetClock(start + t - 300);
  Frames(7);
  EXPECT_EQ(Received(id::C2SRefreshMonster), 0);
  // Remaining time zero: one request; the reply adds the unit to the stock.
  SetClock(start + t);
  ASSERT_TRUE(RunUntil([&] { return Received(id::C2SRefreshMonster) > 0; }, 10));
  ASSERT_TRUE(RunUntilIdle());
  Frames(20);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(id::C2SRefreshMonster), 1);
  d = MonsterSystem::GetPVPMonsterData(d->MonsterId);
  EXPECT_EQ(d->MonsterCount, 1);
  EXPECT_FALSE(d->MonsterTrainMarkup);
}

// The upgrade row of the main base at level 1 replaced for one case: a copy with another
// time, or none at all.
class RowSwap {
 public:
  RowSwap(int type, int level, int seconds, bool remove) {
    auto& list = GlobalConfig::conditionList;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->condition_type() != type || list[i]->level() != level) continue;
      saved = list[i];
      at = i;
      if (remove) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        auto copy = std::make_shared<proto::ConditionReference>(*list[i]);
        copy->set_time(seconds);
        list[i] = copy;
      }
      removed = remove;
      return;
    }
  }
  // A training row (found by id) the same way.
  explicit RowSwap(int monsterId, int seconds, bool remove) {
    auto& list = GlobalConfig::conditionList;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->id() != monsterId) continue;
      saved = list[i];
      at = i;
      removed = remove;
      if (remove) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        auto copy = std::make_shared<proto::ConditionReference>(*list[i]);
        copy->set_time(seconds);
        list[i] = copy;
      }
      return;
    }
  }
  ~RowSwap() {
    if (!saved) return;
    auto& list = GlobalConfig::conditionList;
    if (removed)
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), saved);
    else
      list[at] = saved;
  }
  bool Found() const { return saved != nullptr; }

 private:
  GlobalConfig::Ref<proto::ConditionReference> saved;
  std::size_t at = 0;
  bool removed = false;
};

struct UpgradeCase {
  const char* name;
  int rowSeconds;   // -1: no row
  int64_t leftMs;   // finish time - server clock
  bool barShown;
  float bar;        // expected value when shown
  int refreshes;    // requests after the first look
};

class UpgradeRows : public HomeWorld, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeRows, BarAndRefreshByRow) {
  const UpgradeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  RowSwap swap(CT::MainBase, 1, c.rowSeconds, c.rowSeconds < 0);
  ASSERT_TRUE(swap.Found());
  // The upgrade as a level-up reply leaves it, on the client only.
  PlayerData::MainBaseLevelMarkup = true;
  PlayerData::MainBaseLevelTime = DateTime::FromUnixMilliseconds(now + c.leftMs);
  SetClock(now);
  logLines.clear();
  panel->RefreshBases(CT::MainBase);
  // The first look at the clock comes in the next frame, before any reply can.
  Frames(1);
  EXPECT_EQ(BarShown(CT::MainBase), c.barShown);
  if (c.barShown) {
    const float v = Bar(CT::MainBase)->Value();
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(v, c.bar, 0.01f);
  }
  EXPECT_EQ(LogHas("no upgrade row for building 1 level 1"), c.rowSeconds < 0);
  ASSERT_TRUE(RunUntilIdle());
  Frames(10);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SRefreshBuilding), c.refreshes);
  // Logged once, not every tick.
  int lines = 0;
  for (const auto& l : logLines) lines += l.find("no upgrade row for building 1") != std::string::npos;
  EXPECT_EQ(lines, c.rowSeconds < 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeRows,
    ::testing::Values(UpgradeCase{"HalfOfSixty", 60, 30'000, true, 0.5f, 0},
                      UpgradeCase{"NotStartedYetIsEmpty", 60, 90'000, true, 0, 0},
                      UpgradeCase{"ZeroTimeIsFullNotNaN", 0, 30'000, true, 1, 0},
                      UpgradeCase{"ZeroTimePastItsEndRefreshesOnce", 0, -1, true, 1, 1},
                      UpgradeCase{"PastItsEndRefreshesOnce", 60, -500, true, 1, 1},
                      UpgradeCase{"NoRowNoBarStillWaits", -1, 30'000, false, 0, 0},
                      UpgradeCase{"NoRowRefreshesAtItsEnd", -1, -500, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrainCase {
  const char* name;
  int rowSeconds;      // -1: no row
  int64_t startedMs;   // server clock - unit start
  int refreshes;
};

class TrainRows : public HomeWorld, public ::testing::WithParamInterface<TrainCase> {};

TEST_P(TrainRows, RefreshByRow) {
  const TrainCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LoginAndShow());
  ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());
  auto d = MonsterSystem::PVPMonsterDatas.front();
  RowSwap swap(d->MonsterId, c.rowSeconds, c.rowSeconds < 0);
  ASSERT_TRUE(swap.Found());
  logLines.clear();
  d->MonsterTrainMarkup = true;
  d->MonsterTrainCount = 1;
  d->MonsterTrainTime = DateTime::FromUnixMilliseconds(now - c.startedMs);
  SetClock(now);
  Frames(3);
  ASSERT_TRUE(RunUntilIdle());
  Frames(10);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SRefreshMonster), c.refreshes);
  EXPECT_EQ(LogHas("no training row for monster"), c.rowSeconds < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrainRows,
    ::testing::Values(TrainCase{"JustStarted", 30, 0, 0}, TrainCase{"Halfway", 30, 15'000, 0},
                      TrainCase{"StartInTheFuture", 30, -5'000, 0}, TrainCase{"RanOut", 30, 30'000, 1},
                      TrainCase{"LongPast", 30, 95'000, 1}, TrainCase{"ZeroTimeFinishesAtOnce", 0, 0, 1},
                      TrainCase{"NoRowIsSkipped", -1, 95'000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
