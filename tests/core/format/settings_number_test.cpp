/*
 * Checks how settings screens write numbers and read typed ones. Reading is strict in
 * readTypedDecimal, whereas parseSettingsBaht accepts thousands commas and answers a fallback
 * instead of nothing.
 */
#include "core/format/settings_number.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(SettingsNumberTest, WritesWholeValuesBareAndOthersWithTwoDecimals) {
  EXPECT_EQ(formatSettingsNumber(30), "30");
  EXPECT_EQ(formatSettingsNumber(7.5), "7.50");
  // A tiny amount is still not whole, so it gets decimals and prints "0.00", not "0".
  EXPECT_EQ(formatSettingsNumber(0.000000001), "0.00");
}

TEST(SettingsNumberTest, ReadsTheWholeTextAsOneNumberOrNothing) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"0", 0.0},
               {" 12.5 ", 12.5},
               {".5", 0.5},
               {"", std::nullopt},
               {".", std::nullopt},
               {"1.2.3", std::nullopt},
               {"1,000", std::nullopt},
               {"12a", std::nullopt},
               {"-3", -3.0}};
  for (const auto& c : cases) EXPECT_EQ(readTypedDecimal(c.text), c.value) << c.text;
}

TEST(SettingsNumberTest, ABahtFieldDropsCommasAndFallsBackOnBadOrNegativeText) {
  // Zero is a valid amount and does not trigger the fallback of 500. 1e400 is too large for a
  // double and falls back like "inf" and "nan".
  const struct {
    const char* text;
    double value;
  } cases[] = {{"1,000", 1000}, {" 7.5 ", 7.5}, {"0", 0},     {"1.2.3", 500}, {"", 500},
               {"-5", 500},     {"1e400", 500}, {"inf", 500}, {"nan", 500}};
  for (const auto& c : cases) EXPECT_EQ(parseSettingsBaht(c.text, 500), c.value) << c.text;
}

}  // namespace
}  // namespace tamberlo
