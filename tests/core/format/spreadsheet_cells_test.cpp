/*
 * Checks the cell texts for spreadsheets: a guard that puts an apostrophe before text a
 * spreadsheet could run as a formula, and two number writers, one giving the shortest exact text
 * and one a fixed count of decimals.
 */
#include <gtest/gtest.h>

#include "core/format/fixed_decimal.hpp"
#include "core/format/round_trip_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"

namespace tamberlo {
namespace {

TEST(SpreadsheetFormulaGuardTest, PrefixesTextsThatWouldRunAsFormulas) {
  struct Case {
    const char* text;
    const char* written;
  };
  // The sign is looked for behind leading blanks, so "  -2+3" is prefixed, but blanks alone are
  // not. A leading tab or carriage return is enough by itself, even before harmless text.
  const Case cases[] = {
      {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
      {"  -2+3", "'  -2+3"},
      {"+66812345678", "'+66812345678"},
      {"@cmd", "'@cmd"},
      {"\tน้ำดื่ม", "'\tน้ำดื่ม"},
      {"\rชา", "'\rชา"},
      {"\xC2\xA0=1", "'\xC2\xA0=1"},  // a no-break space before the sign
      {"น้ำ-ดื่ม", "น้ำ-ดื่ม"},
      {"a=b", "a=b"},
      {"", ""},
      {"   ", "   "},
      {"5", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(guardSpreadsheetFormula(c.text), c.written) << c.text;
}

TEST(RoundTripDecimalTest, WritesTheShortestTextWithAFraction) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values keep ".0". Plain digits reach down to 0.000001, and 1e-7 switches to an exponent,
  // as 1e21 does at the upper end.
  const Case cases[] = {
      {100, "100.0"},
      {-5, "-5.0"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {0, "0.0"},
      {1e7, "10000000.0"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e21, "1e+21"},
      {123456.789, "123456.789"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundTripDecimal(c.value), c.text) << c.value;
}

TEST(FixedDecimalTextTest, RoundsExactHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 is exact in binary, so it is a true half and moves away from zero. 99.995 carries
  // through to 100.00, and -0.001 drops its sign once it rounds to zero.
  const Case cases[] = {
      {0.125, 2, "0.13"},    {-0.125, 2, "-0.13"}, {1.005, 2, "1.00"},  // 1.005 is stored just below the half
      {19.999, 2, "20.00"},  {1.5, 2, "1.50"},     {-0.001, 2, "0.00"},
      {99.995, 2, "100.00"}, {2.5, 0, "3"},        {-5, 0, "-5"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixedDecimalText(c.value, c.decimals), c.text) << c.value;
}

}  // namespace
}  // namespace tamberlo
