#include "core/format/display_money.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/format/slip_money.hpp"
#include "domain/models/common/number_rules.hpp"

namespace tamberlo {

namespace {

// From here on satang no longer fit an int64 with room to spare, and a
// double holds no fraction worth showing.
constexpr double kDisplayWholeOnlyFrom = 1e15;

}  // namespace

std::string formatDisplayMoney(double amount) {
  amount = finiteOrZero(amount);
  if (std::fabs(amount) >= kDisplayWholeOnlyFrom) {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", std::round(std::fabs(amount)));
    return (amount < 0 ? "-" : "") + groupThousands(digits);
  }
  const auto cents = static_cast<int64_t>(std::llround(std::fabs(amount) * 100));
  std::string text = groupThousands(std::to_string(cents / 100));
  if (const int64_t fraction = cents % 100; fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return amount < 0 && cents != 0 ? "-" + text : text;
}

}  // namespace tamberlo
