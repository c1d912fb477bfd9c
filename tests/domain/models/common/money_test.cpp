/*
 * Checks the conversion between baht held as a double and whole satang, including its rounding and
 * its refusal of amounts that are not finite.
 */
#include "domain/models/common/money.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tamberlo {
namespace {

TEST(MoneyTest, SatangRoundHalvesAwayFromZero) {
  struct Case {
    double baht;
    int64_t satang;
  };
  // 0.125 baht is exactly 12.5 satang, a true half, so it becomes 13 and its negative -13.
  const Case cases[] = {
      {0.125, 13}, {-0.125, -13}, {0.124, 12}, {100.0, 10000}, {-0.004, 0}, {19.99, 1999}, {100.005, 10001},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bahtToSatang(c.baht), c.satang) << c.baht;
  }
}

TEST(MoneyTest, RoundToSatangGivesBahtAgain) {
  EXPECT_DOUBLE_EQ(roundToSatang(0.125), 0.13);
  EXPECT_DOUBLE_EQ(roundToSatang(-0.125), -0.13);
  EXPECT_DOUBLE_EQ(satangToBaht(1999), 19.99);
}

TEST(MoneyTest, NonFiniteAmountHasNoSatang) {
  EXPECT_THROW(bahtToSatang(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(bahtToSatang(std::numeric_limits<double>::infinity()), std::invalid_argument);
}

}  // namespace
}  // namespace tamberlo
