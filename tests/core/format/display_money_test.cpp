/*
 * Checks the on-screen money text: thousands are grouped, at most two decimals are shown, and
 * amounts far beyond the integer range or not finite still give readable digits.
 */
#include "core/format/display_money.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tamberlo {
namespace {

TEST(FormatDisplayMoney, WritesAtMostTwoDecimalsAndNoneForWholeAmounts) {
  // Rounding comes before trailing zeros are dropped: 19.999 becomes 20.00 and then "20", while 60
  // keeps its zero. -0.001 rounds to zero and loses its sign.
  const std::vector<std::pair<double, std::string>> cases{
      {0, "0"},       {12.5, "12.5"}, {1000, "1,000"},  {1234567.891, "1,234,567.89"},
      {0.01, "0.01"}, {19.999, "20"}, {-45.5, "-45.5"}, {-0.001, "0"},
      {60, "60"},     {0.5, "0.5"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(formatDisplayMoney(amount), text) << amount;
}

TEST(FormatDisplayMoney, WritesAnyDoubleAsDigitsWithoutWrappingAround) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases{
      {1e15, "1,000,000,000,000,000"},
      {-2e18, "-2,000,000,000,000,000,000"},
      {99'999'999.5, "99,999,999.5"},
      {inf, "0"},
      {-inf, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(formatDisplayMoney(amount), text) << amount;
  // 1e308 has 309 digits, a multiple of three, so the first group is a full "100". The remaining
  // digits are checked for kind, not value.
  const std::string huge = formatDisplayMoney(1e308);
  EXPECT_EQ(huge.substr(0, 4), "100,");
  EXPECT_EQ(huge.find_first_not_of("0123456789,"), std::string::npos) << huge;
  EXPECT_EQ(formatDisplayMoney(-1e308).substr(0, 5), "-100,");
}

}  // namespace
}  // namespace tamberlo
