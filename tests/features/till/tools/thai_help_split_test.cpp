/*
 * Checks the arithmetic behind the co-payment calculator, away from any widget. Typed text becomes
 * whole satang, the government's share in satang gives the customer's share and the total, and the
 * result is written out as the message for the customer display. Working in integers keeps the
 * total equal to the sum of the two shares.
 */
#include "features/till/tools/thai_help_split.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tamberlo {
namespace {

struct AmountCase {
  std::string text;
  // A hundredth of a baht, so "1.5" is 150. None means the text is refused, which differs from a
  // valid 0.
  std::optional<int64_t> satang;
};

class ParseSplitAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ParseSplitAmountTest, ReadsBahtAsSatangOrNone) {
  EXPECT_EQ(parseSplitAmount(GetParam().text), GetParam().satang) << GetParam().text;
}

// The accepted texts start with a digit and have at most nine digits before the dot and two after
// it; the dot may stand last. Signs, spaces, commas and Thai digits are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSplitAmountTest,
                         ::testing::Values(AmountCase{"100", 10000}, AmountCase{"0", 0}, AmountCase{"12.", 1200},
                                           AmountCase{"1.5", 150}, AmountCase{"0.01", 1},
                                           AmountCase{"123456789.99", 12345678999}, AmountCase{"", std::nullopt},
                                           AmountCase{".5", std::nullopt}, AmountCase{"1.234", std::nullopt},
                                           AmountCase{"1234567890", std::nullopt}, AmountCase{"1..2", std::nullopt},
                                           AmountCase{"1.2.3", std::nullopt}, AmountCase{"1,000", std::nullopt},
                                           AmountCase{"-1", std::nullopt}, AmountCase{" 1", std::nullopt},
                                           AmountCase{"๑๒", std::nullopt}));

struct HelpSplitCase {
  int64_t government;
  ThaiHelpSplit split;
};

class CalculateFromGovernmentTest : public ::testing::TestWithParam<HelpSplitCase> {};

TEST_P(CalculateFromGovernmentTest, CustomerPaysTwoThirdsToTheNearestSatang) {
  EXPECT_EQ(calculateFromGovernment(GetParam().government), GetParam().split);
}

// Each split lists customer, government and total. For 100 satang the customer's share is 66.67,
// rounded to 67, and the total is 167; for 2 it is 1.33, rounded to 1. The last case equals
// 999,999,999.99 baht, the largest amount the parser cases allow, and needs 64-bit integers.
INSTANTIATE_TEST_SUITE_P(Amounts, CalculateFromGovernmentTest,
                         ::testing::Values(HelpSplitCase{10000, {6667, 10000, 16667}}, HelpSplitCase{0, {0, 0, 0}},
                                           HelpSplitCase{100, {67, 100, 167}}, HelpSplitCase{1, {1, 1, 2}},
                                           HelpSplitCase{2, {1, 2, 3}}, HelpSplitCase{3, {2, 3, 5}},
                                           HelpSplitCase{99999999999, {66666666666, 99999999999, 166666666665}}));

TEST(CalculateFromGovernmentTest, ANegativeAmountIsAnArgumentError) {
  // Caught by hand so that the message can be checked as well as the type.
  try {
    calculateFromGovernment(-1);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("satang"), std::string::npos);
  }
}

TEST(ThaiHelpDisplayMessageTest, FourLinesGroupedWithAtMostTwoDecimals) {
  EXPECT_EQ(thaiHelpDisplayMessage(10000),
            "ไทยช่วยไทย 60:40\nส่วนรัฐ 60%: 100 บาท\nลูกค้าจ่าย 40%: 66.67 บาท\nยอดรวมที่ใช้ได้: 166.67 บาท");
  EXPECT_EQ(thaiHelpDisplayMessage(0), "ไทยช่วยไทย 60:40\nส่วนรัฐ 60%: 0 บาท\nลูกค้าจ่าย 40%: 0 บาท\nยอดรวมที่ใช้ได้: 0 บาท");
  EXPECT_EQ(thaiHelpDisplayMessage(150000),
            "ไทยช่วยไทย 60:40\nส่วนรัฐ 60%: 1,500 บาท\nลูกค้าจ่าย 40%: 1,000 บาท\nยอดรวมที่ใช้ได้: 2,500 บาท");
  // Trailing zeros are dropped: 150 satang is "1.5", not "1.50".
  EXPECT_EQ(formatThaiHelpBaht(150), "1.5");
}

}  // namespace
}  // namespace tamberlo
