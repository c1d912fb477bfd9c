/*
 * Takes the shortest round-trip digits from std::to_chars in scientific form, then places the
 * decimal point itself according to the exponent.
 */
#include "core/format/round_trip_decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "domain/models/common/number_rules.hpp"

namespace tamberlo {

std::string roundTripDecimal(double value) {
  value = finiteOrZero(value);
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  const std::string scientific(text, end);
  const size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // digits before the point
  std::string out = value < 0 ? "-" : "";
  // Whole values: 1500 arrives as "1.5e+03", so digits is "15", k 2 and n 4, and two zeros are
  // added for "1500.0".
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    // 12.5 has digits "125" and n 2, which splits into "12" and "5".
    out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.00025 has digits "25" and n -3, so three zeros go after the point.
    out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace tamberlo
