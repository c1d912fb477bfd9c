/*
 * Checks the discount arithmetic behind the dialog: reading the typed text, clamping the amount by
 * mode and rewriting the text when the mode changes. Percentages are taken from the base passed
 * in.
 */
#include "features/till/pay/pay_discount_rules.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using pay_discount::DiscountMode;

TEST(PayDiscountRules, FieldTextReadsAsANumberOrZero) {
  // A text reads as a whole or not at all: "1e3x" gives 0, not the 1000 its start would give.
  // Commas and outer spaces don't count against it.
  const std::pair<const char*, double> cases[] = {
      {"", 0}, {"1.2.3", 0}, {".", 0}, {"12.5", 12.5}, {"1,250", 1250}, {" 40 ", 40}, {"abc", 0}, {"1e3x", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(pay_discount::valueOf(text), value) << text;
  EXPECT_TRUE(pay_discount::readsAsZero(" 0.00 "));
  // An empty field is not a typed zero, though valueOf() gives 0 for both.
  EXPECT_FALSE(pay_discount::readsAsZero(""));
  EXPECT_FALSE(pay_discount::readsAsZero("0.5"));
}

TEST(PayDiscountRules, DiscountIsClampedByMode) {
  const struct {
    DiscountMode mode;
    double value;
    double base;
    double discount;
  } cases[] = {
      {DiscountMode::percent, 150, 80, 80},  // above 100 % counts as 100 %
      {DiscountMode::percent, 12.5, 80, 10},
      {DiscountMode::percent, -5, 80, 0},
      {DiscountMode::percent, 50, 0, 0},
      {DiscountMode::baht, 500, 80, 500},  // larger than the bill is passed on
      {DiscountMode::baht, 2e9, 80, pay_discount::kMaxBaht},
      {DiscountMode::baht, 0, 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(pay_discount::discountOf(c.mode, c.value, c.base), c.discount) << c.value << " of " << c.base;
  }
}

TEST(PayDiscountRules, SwitchingModeKeepsTheDiscount) {
  EXPECT_EQ(pay_discount::convertText(DiscountMode::baht, DiscountMode::percent, "20", 80), "25");
  // 10 of 30 is 33.333... %, cut to two decimals.
  EXPECT_EQ(pay_discount::convertText(DiscountMode::baht, DiscountMode::percent, "10", 30), "33.33");
  EXPECT_EQ(pay_discount::convertText(DiscountMode::baht, DiscountMode::percent, "20", 0), "");
  // The clamp comes before the conversion, so 150 % of 80 becomes 80 and not 120.
  EXPECT_EQ(pay_discount::convertText(DiscountMode::percent, DiscountMode::baht, "150", 80), "80");
  // 12.5 % of 99 is 12.375, rounded to 12.38.
  EXPECT_EQ(pay_discount::convertText(DiscountMode::percent, DiscountMode::baht, "12.5", 99), "12.38");
  // Choosing the mode already in use leaves even an unreadable text as typed.
  EXPECT_EQ(pay_discount::convertText(DiscountMode::baht, DiscountMode::baht, "1.2.3", 80), "1.2.3");
  EXPECT_EQ(pay_discount::fieldText(0), "");
  EXPECT_EQ(pay_discount::fieldText(15), "15");
  EXPECT_EQ(pay_discount::fieldText(15.5), "15.50");
}

}  // namespace
}  // namespace tamberlo
