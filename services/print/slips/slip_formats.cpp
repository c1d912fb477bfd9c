/*
 * Turns quantities, amounts and dates into slip text. The quantity and coupon forms share one test
 * for whole numbers, and the dates share one day and month prefix.
 */
#include "services/print/slips/slip_formats.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/format/slip_money.hpp"

namespace tamberlo {
namespace {

// Within this of a whole number a value counts as whole.
constexpr double kWholeTolerance = 1e-9;

// Absorbs floating-point error: 2.9999999999 counts as 3 and prints without decimals.
bool isWholeAmount(double value) { return std::fabs(value - std::round(value)) < kWholeTolerance; }

std::string dayMonth(const DateTime& time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d/%02d/", time.day(), time.month());
  return text;
}

}  // namespace

std::string slipQuantity(double qty) {
  char text[64];
  std::snprintf(text, sizeof text, isWholeAmount(qty) ? "%.0f" : "%.2f", isWholeAmount(qty) ? std::round(qty) : qty);
  return text;
}

std::string plainDecimal(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  std::string out(text, error == std::errc() ? end : text);
  // Exponent forms, inf and nan contain an e or n and so get no ".0".
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

// Works in whole thousandths so that rounding carries into the integer part: 1.9996 becomes 2000
// and prints as 2.
std::string quantityUpToThreeDecimals(double value) {
  const double magnitude = std::round(std::fabs(value) * 1000);
  const auto thousandths = static_cast<uint64_t>(magnitude);
  std::string text = groupThousands(std::to_string(thousandths / 1000));
  if (const uint64_t fraction = thousandths % 1000; fraction != 0) {
    char digits[8];
    // Padding keeps the place value: 5 thousandths print as .005, not .5.
    std::snprintf(digits, sizeof digits, ".%03u", static_cast<unsigned>(fraction));
    // The fraction is not zero here, so trimming stops at a digit before it reaches the point.
    std::string part = digits;
    while (part.back() == '0') part.pop_back();
    text += part;
  }
  // A value that rounds to zero, such as -0.0004, loses its minus sign.
  return (value < 0 && thousandths != 0 ? "-" : "") + text;
}

std::string couponAmount(double amount) {
  if (!isWholeAmount(amount)) return formatSlipMoney(amount);
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::round(amount));
  return text;
}

std::string receiptTime(const DateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d %02d:%02d", time.year(), time.hour(), time.minute());
  return dayMonth(time) + text;
}

std::string slipDate(const DateTime& time) { return dayMonth(time) + std::to_string(time.year()); }

std::string buddhistEraDate(const DateTime& time) { return dayMonth(time) + std::to_string(time.year() + 543); }

}  // namespace tamberlo
