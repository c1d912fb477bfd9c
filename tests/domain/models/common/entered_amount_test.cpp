/*
 * Checks the rounding of typed baht amounts to two decimals, including values that binary doubles
 * cannot hold exactly.
 */
#include "domain/models/common/entered_amount.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamberlo {
namespace {

TEST(EnteredAmount, RoundsToWholeSatangHalvesAwayFromZero) {
  struct Case {
    double entered;
    double kept;
  };
  // 1.005 must give 1.01 although its double lies just below the half, yet 19.994999 must not be
  // lifted to 20. Very large amounts such as 1e20 pass through unchanged.
  const Case cases[] = {
      {0.30000000000000004, 0.3},
      {1e-320, 0},
      {-1e-320, 0},
      {1.005, 1.01},  // the double just below 1.005 is still a typed half
      {-1.005, -1.01},
      {0.125, 0.13},
      {2.675, 2.68},
      {0.004, 0},
      {19.994999, 19.99},
      {9.995, 10},
      {999.999, 1000},
      {12.5, 12.5},
      {7, 7},
      {9'999'999.99, 9'999'999.99},
      {1e20, 1e20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundEnteredBaht(c.entered), c.kept) << c.entered;
  }
  // A small negative amount must round to plain zero; a negative zero would compare equal but
  // could print as -0.
  EXPECT_FALSE(std::signbit(roundEnteredBaht(-0.001)));
}

TEST(EnteredAmount, NonFiniteAmountsAreLeftForTheirChecks) {
  // NaN is unequal even to itself, so isnan is needed here.
  EXPECT_TRUE(std::isnan(roundEnteredBaht(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(roundEnteredBaht(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace tamberlo
