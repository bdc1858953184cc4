// The level list built from the wave table and the level reply: chapters of ten, stars from the
// reply, tabs only for whole chapters.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/reply_fixture.h"
#include "support/wire_writer.h"

namespace {

using playertest::Replies;
using wire::Msg;

struct Level {
  int chapter;
  int custom;
  int star;
  friend bool operator==(const Level&, const Level&) = default;
};

void PrintTo(const Level& l, std::ostream* os) { *os << "{" << l.chapter << "," << l.custom << "," << l.star << "}"; }

class LevelList : public Replies {
 protected:
  // A wave table of `levels` levels in ascending order, `waves` rows each.
  static void WaveTable(int levels, int waves = 3) {
    GlobalConfig::waveList.clear();
    int id = 1;
    for (int level = 1; level <= levels; ++level)
      for (int wave = 1; wave <= waves; ++wave) {
        auto row = std::make_shared<proto::WaveReference>();
        row->set_id(id++);
        row->set_custom(level);
        row->set_wave(wave);
        GlobalConfig::waveList.push_back(row);
      }
  }
  static Msg Reply(std::initializer_list<std::pair<int, int>> stars) {
    Msg m;
    m.Bool(1, true);
    for (auto [level, star] : stars) m.Sub(3, Msg().Int(1, level).Int(2, star));
    return m;
  }
  static std::vector<Level> Levels() {
    std::vector<Level> out;
    for (const auto& c : PlayerSystem::CustomDatas) out.push_back({c->Chapter, c->Custom, c->Star});
    return out;
  }
  static std::vector<Level> Expected(int levels, std::initializer_list<std::pair<int, int>> stars = {}) {
    std::vector<Level> out;
    for (int level = 1; level <= levels; ++level) {
      int star = 0;
      for (auto [l, s] : stars)
        if (l == level) star = s;
      out.push_back({(level - 1) / 10 + 1, level, star});
    }
    return out;
  }
};

TEST_F(LevelList, TwentyFiveLevelsMakeTwoWholeChaptersAndAPart) {
  WaveTable(25);
  Feed(16, Reply({{1, 3}, {2, 1}}));
  EXPECT_TRUE(Raised().empty());
  EXPECT_EQ(Levels(), Expected(25, {{1, 3}, {2, 1}}));
  EXPECT_EQ(PlayerSystem::ChapterDatas, (std::vector<int>{1, 2}));  // the last, incomplete chapter gets no tab
  EXPECT_EQ(PlayerSystem::GetCustomDatas(3).size(), 5u);
}

TEST_F(LevelList, ReplyLevelsOutsideTheTableAddNothing) {
  WaveTable(25);
  Feed(16, Reply({{26, 3}, {0, 2}, {-4, 1}, {12, 2}}));
  EXPECT_EQ(Levels(), Expected(25, {{12, 2}}));
}

TEST_F(LevelList, ALevelNamedTwiceCountsOnce) {
  WaveTable(25);
  // Twice level 10: one entry (its first stars), and level 11 still opens chapter 2.
  Feed(16, Reply({{10, 2}, {10, 3}, {3, 1}, {3, 2}}));
  EXPECT_EQ(Levels(), Expected(25, {{10, 2}, {3, 1}}));
  EXPECT_EQ(PlayerSystem::ChapterDatas, (std::vector<int>{1, 2}));
}

TEST_F(LevelList, EachPushReplacesTheListsAndTheTableDecidesTheLevels) {
  WaveTable(25);
  Feed(16, Reply({{1, 3}}));
  Feed(16, Reply({{2, 2}}));
  EXPECT_EQ(Levels(), Expected(25, {{2, 2}}));
  EXPECT_EQ(PlayerSystem::ChapterDatas.size(), 2u);

  // Exactly thirty levels: three tabs. A level repeated out of order in the table is skipped.
  WaveTable(30, 1);
  auto again = std::make_shared<proto::WaveReference>();
  again->set_custom(5);
  GlobalConfig::waveList.push_back(again);
  Feed(16, Reply({}));
  EXPECT_EQ(Levels(), Expected(30));
  EXPECT_EQ(PlayerSystem::ChapterDatas, (std::vector<int>{1, 2, 3}));

  GlobalConfig::waveList.clear();
  Feed(16, Reply({{1, 3}}));
  EXPECT_TRUE(PlayerSystem::CustomDatas.empty());
  EXPECT_TRUE(PlayerSystem::ChapterDatas.empty());
}

TEST_F(LevelList, TheCompiledWaveTableGivesEveryLevelOnce) {
  ASSERT_FALSE(GlobalConfig::waveList.empty());
  Feed(16, Reply({{1, 3}}));
  ASSERT_FALSE(PlayerSystem::CustomDatas.empty());
  int previous = 0;
  for (const auto& c : PlayerSystem::CustomDatas) {
    EXPECT_GT(c->Custom, previous);
    EXPECT_EQ(c->Chapter, (c->Custom - 1) / 10 + 1) << c->Custom;  // the sample levels run 1, 2, ...
    previous = c->Custom;
  }
  EXPECT_EQ(PlayerSystem::CustomDatas[0]->Star, 3);
}

}  // namespace
