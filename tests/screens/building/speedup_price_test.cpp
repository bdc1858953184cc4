// The diamond price of a speed-up: the remaining seconds rounded half to even, over 180, plus 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screens/building/speedup_price.h"

namespace {

struct Case {
  double remaining;
  int diamonds;
};

TEST(SpeedupPrice, HalvesRoundToEvenBeforeTheDivision) {
  const Case cases[] = {
      {0, 1},        {0.4, 1},     {0.5, 1},     {1.5, 1},      {179, 1},
      {179.4, 1},    {179.49, 1},  {179.5, 2},   {179.6, 2},    {180, 2},
      {180.5, 2},    {181.5, 2},   {358.5, 2},   {359.4, 2},    {359.49, 2},
      {359.5, 3},    {360, 3},     {360.5, 3},   {539.5, 4},    {540.5, 4},
      {3599.5, 21},  {3600, 21},   {86400, 481},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedupPrice::Diamonds(c.remaining), c.diamonds) << c.remaining << " s";
}

TEST(SpeedupPrice, RoundHalfEvenOfTheSeconds) {
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(0.5), 0);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(1.5), 2);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(2.5), 2);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(3.5), 4);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(2.5000001), 3);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(179.5), 180);
  EXPECT_EQ(SpeedupPrice::RoundHalfEven(180.5), 180);
}

// Time already past and nonsense count as nothing left: the least price, as the server charges.
TEST(SpeedupPrice, NothingLeftCostsOneDiamond) {
  for (double r : {-0.4, -0.5, -1.0, -179.5, -200.0, -1e12, std::numeric_limits<double>::quiet_NaN(),
                   -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(SpeedupPrice::Diamonds(r), 1) << r;
  // Far ahead: bounded, no overflow.
  EXPECT_GT(SpeedupPrice::Diamonds(1e300), 1);
  EXPECT_EQ(SpeedupPrice::Diamonds(std::numeric_limits<double>::infinity()), SpeedupPrice::Diamonds(1e300));
}

}  // namespace
