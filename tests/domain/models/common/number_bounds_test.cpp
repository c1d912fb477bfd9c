/*
 * Checks that a numeric bound accepts values up to and including its limit in either direction,
 * and that its message spells out that limit.
 */
#include "domain/models/common/number_bounds.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tamberlo {
namespace {

TEST(NumberBound, HoldsFiniteValuesUpToItsLimitOfEitherSign) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    NumberBound bound;
    double value;
    bool holds;
  } cases[] = {
      {kPriceBound, 9'999'999.99, true},
      {kPriceBound, 10'000'000, false},
      {kPriceBound, 1e308, false},
      {kCostBound, 0, true},
      {kStockBound, -99'999'999, true},
      {kStockBound, -1e9, false},
      {kStockBound, inf, false},
      {kStockBound, -inf, false},
      {kPointsBound, 999'999'999, true},
      {kPointsBound, 1e10, false},
      {kStockBound, std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bound.holds(c.value), c.holds) << c.bound.label << " " << c.value;
}

TEST(NumberBound, MessageNamesTheLimit) {
  // The unit is part of the bound's message, and stock has none.
  EXPECT_EQ(kPriceBound.message(), "ราคาขายต้องไม่เกิน 9,999,999.99 บาท");
  EXPECT_EQ(kStockBound.message(), "สต็อกต้องไม่เกิน 99,999,999");
  EXPECT_EQ(kPointsBound.message(), "แต้มต้องไม่เกิน 999,999,999 แต้ม");
}

}  // namespace
}  // namespace tamberlo
