// The simulator's layout files: every entry read, bad lines refused with their line number.
#include <gtest/gtest.h>

#include "layout_file.h"

namespace {

TEST(LayoutFile, ReadsBaseTowersAndStockInOrder) {
  battlesim::Layout l;
  std::string error;
  ASSERT_TRUE(battlesim::ParseLayout("# a comment\nbase 3\n\ntower 101 2 200 0\ntower 104 1 400 40 3  # facing\n"
                                     "monster 201 5\nmonster 202 0\n",
                                     "x", l, error))
      << error;
  EXPECT_EQ(l.baseLevel, 3);
  ASSERT_EQ(l.towers.size(), 2u);
  EXPECT_EQ(l.towers[0].towerId, 101);
  EXPECT_EQ(l.towers[0].towerLevel, 2);
  EXPECT_EQ(l.towers[0].x, 200);
  // The first tower line stops after y, so a direction left out reads as 0.
  EXPECT_EQ(l.towers[0].direction, 0);
  EXPECT_EQ(l.towers[1].y, 40);
  EXPECT_EQ(l.towers[1].direction, 3);
  ASSERT_EQ(l.stock.size(), 2u);
  EXPECT_EQ(l.stock[0].monsterId, 201);
  EXPECT_EQ(l.stock[0].count, 5);
  // A count of 0 stays in the stock as an entry of its own; the bad cases below refuse -1.
  EXPECT_EQ(l.stock[1].count, 0);
}

TEST(LayoutFile, AnEmptyFileIsNoTowersOnALevelOneBase) {
  battlesim::Layout l;
  std::string error;
  ASSERT_TRUE(battlesim::ParseLayout("", "x", l, error));
  EXPECT_EQ(l.baseLevel, 1);
  EXPECT_TRUE(l.towers.empty());
  EXPECT_TRUE(l.stock.empty());
}

// The error is the whole message, compared for equality, so a change of wording in the parser
// breaks these cases too.
struct Bad {
  const char* text;
  const char* error;
};

class LayoutFileBad : public ::testing::TestWithParam<Bad> {};

// The text is passed in directly; "f.txt" is just the name that the parser puts before the line
// number.
TEST_P(LayoutFileBad, IsRefusedWithItsLine) {
  battlesim::Layout l;
  std::string error;
  EXPECT_FALSE(battlesim::ParseLayout(GetParam().text, "f.txt", l, error));
  EXPECT_EQ(error, GetParam().error);
}

// Line numbers start at 1 and count blank lines, so "base 0" after two empty lines is reported at
// 3. A tower's fifth value is its direction: in "0 0 1 7" the 1 is taken and the 7 is left over,
// while "up" already fails in the direction's place.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFileBad,
    ::testing::Values(Bad{"base 1\ntowr 101 1 0 0\n", "f.txt:2: unknown entry 'towr'"},
                      Bad{"tower 101 1 0\n", "f.txt:1: tower needs id, level, x, y"},
                      Bad{"tower 101 0 0 0\n", "f.txt:1: tower level must be 1 or more"},
                      Bad{"tower 101 1 0 0 1 7\n", "f.txt:1: unexpected '7'"},
                      Bad{"tower 101 1 0 0 up\n", "f.txt:1: unexpected 'up'"},
                      Bad{"\n\nbase 0\n", "f.txt:3: base needs a level of 1 or more"},
                      Bad{"monster 201 -1\n", "f.txt:1: monster needs id and a count of 0 or more"},
                      Bad{"monster 201\n", "f.txt:1: monster needs id and a count of 0 or more"}));

// The message has no line number here, as no line was read.
TEST(LayoutFile, AMissingFileIsNamed) {
  battlesim::Layout l;
  std::string error;
  EXPECT_FALSE(battlesim::ReadLayout("/nonexistent/layout.txt", l, error));
  EXPECT_EQ(error, "/nonexistent/layout.txt: cannot be read");
}

}  // namespace
