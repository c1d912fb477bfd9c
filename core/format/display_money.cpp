#include "core/format/display_money.hpp"

#include <cmath>
#include <cstdint>

#include "core/format/slip_money.hpp"

namespace tamberlo {

std::string formatDisplayMoney(double amount) {
  if (!std::isfinite(amount)) return "0";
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
