#include "core/format/fixed_decimal.hpp"

#include <cmath>
#include <cstdio>

#include "domain/models/common/number_rules.hpp"

namespace tamberlo {

std::string fixedDecimalText(double value, int decimals) {
  value = finiteOrZero(value);
  // Sixty decimals print every digit of the binary value that can matter,
  // so the digit after the last kept one decides alone.
  char exact[512];
  std::snprintf(exact, sizeof exact, "%.60f", std::fabs(value));
  std::string digits(exact);
  const size_t point = digits.find('.');
  const bool up = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
  digits.resize(point + 1 + static_cast<size_t>(decimals));
  if (decimals == 0) digits.pop_back();
  if (up) {
    size_t i = digits.size();
    while (i-- > 0) {
      if (digits[i] == '.') continue;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + digits;
}

}  // namespace tamberlo
