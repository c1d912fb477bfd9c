/*
 * Turns typed baht into satang with integers alone, so nothing is rounded: "12.5" gives 12 * 100 +
 * 50 = 1250.
 */
#include "services/bridge/transfer_amount_satang.hpp"
#include "platform/codec/ascii_digit.hpp"

namespace tamberlo {
namespace {

// The value of a run of 1 to maxDigits ASCII digits, or none.
std::optional<int64_t> digitsValue(std::string_view digits, size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<int64_t> transferAmountSatang(std::string_view text) {
  const size_t dot = text.find('.');
  // Without a dot, npos makes substr take the whole text.
  const auto baht = digitsValue(text.substr(0, dot), 9);
  if (!baht) return std::nullopt;
  int64_t satang = 0;
  if (dot != std::string_view::npos) {
    const std::string_view fraction = text.substr(dot + 1);
    const auto value = digitsValue(fraction, 2);
    if (!value) return std::nullopt;
    // A single decimal digit counts tens of satang: "0.5" is 50, "0.05" is 5. "5." has already
    // failed on its empty fraction.
    satang = fraction.size() == 1 ? *value * 10 : *value;
  }
  const int64_t total = *baht * 100 + satang;
  if (total <= 0) return std::nullopt;
  return total;
}

}  // namespace tamberlo
