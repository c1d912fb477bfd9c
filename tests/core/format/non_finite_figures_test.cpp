#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/format/display_money.hpp"
#include "core/format/fixed_decimal.hpp"
#include "core/format/round_trip_decimal.hpp"
#include "core/format/settings_number.hpp"
#include "core/format/slip_money.hpp"
#include "domain/models/common/number_rules.hpp"

namespace tamberlo {
namespace {

// Every formatter writes a NaN or an infinity as it writes 0, as the screens
// do: a slip or a CSV never prints "NaN", "∞" or "Infinity".
TEST(NonFiniteFigures, EveryFormatterWritesThemAsZero) {
  struct Case {
    const char* formatter;
    std::function<std::string(double)> format;
  };
  const Case cases[] = {
      {"formatSlipMoney", formatSlipMoney},
      {"formatDisplayMoney", formatDisplayMoney},
      {"fixedDecimalText 2", [](double v) { return fixedDecimalText(v, 2); }},
      {"fixedDecimalText 0", [](double v) { return fixedDecimalText(v, 0); }},
      {"roundTripDecimal", roundTripDecimal},
      {"formatSettingsNumber", formatSettingsNumber},
      {"formatWholeOrOneDecimal", formatWholeOrOneDecimal},
  };
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const Case& c : cases) {
    const std::string zero = c.format(0);
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity}) {
      EXPECT_EQ(c.format(value), zero) << c.formatter << " of " << value;
    }
  }
}

}  // namespace
}  // namespace tamberlo
