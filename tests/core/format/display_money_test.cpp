#include "core/format/display_money.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(FormatDisplayMoney, WritesAtMostTwoDecimalsAndNoneForWholeAmounts) {
  const std::vector<std::pair<double, std::string>> cases{
      {0, "0"},       {12.5, "12.5"}, {1000, "1,000"},  {1234567.891, "1,234,567.89"},
      {0.01, "0.01"}, {19.999, "20"}, {-45.5, "-45.5"}, {-0.001, "0"},
      {60, "60"},     {0.5, "0.5"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(formatDisplayMoney(amount), text) << amount;
}

}  // namespace
}  // namespace tamberlo
