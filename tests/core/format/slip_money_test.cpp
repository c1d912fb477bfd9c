#include "core/format/slip_money.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamberlo {
namespace {

struct MoneyCase {
  double amount;
  const char* text;
};

TEST(FormatSlipMoney, FormatsByTable) {
  const MoneyCase cases[] = {
      // whole amounts carry no satang
      {0, "0"},
      {12, "12"},
      {999, "999"},
      // fractional amounts always two digits
      {12.5, "12.50"},
      {0.25, "0.25"},
      {0.05, "0.05"},
      // negative: minus sign first
      {-12.5, "-12.50"},
      {-7, "-7"},
      {-1234.56, "-1,234.56"},
      // within 1e-9 of a whole baht reads as whole
      {0.999999999999, "1"},
      {2.0000000001, "2"},
      {-0.999999999999, "-1"},
      // just beyond the tolerance: satang shown, rounded half away from zero
      {0.999999, "1.00"},
      {12.995, "13.00"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {1.005, "1.00"},  // 1.00499999… in binary
      {0.004, "0.00"},
      // thousands
      {1000, "1,000"},
      {1000000, "1,000,000"},
      {1234567.891, "1,234,567.89"},
      {999999.999, "1,000,000.00"},
      {-1000000.5, "-1,000,000.50"},
  };
  for (const MoneyCase& c : cases) {
    EXPECT_EQ(formatSlipMoney(c.amount), c.text) << "amount " << c.amount;
  }
}

TEST(FormatSlipMoney, TinyNegativeAmountsReadAsZeroWithoutSign) {
  EXPECT_EQ(formatSlipMoney(-1e-12), "0");
  EXPECT_EQ(formatSlipMoney(-0.001), "0.00");
}

TEST(FormatSlipMoney, AmountsBeyondSatangRangeStillPrint) {
  EXPECT_EQ(formatSlipMoney(1e20), "100,000,000,000,000,000,000");
}

}  // namespace
}  // namespace tamberlo
