/*
 * Cleans the typed text, checks its characters and only then converts it, so that a half-typed
 * amount yields none instead of a partial number.
 */
#include "core/format/typed_amount.hpp"

#include <charconv>
#include <string>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::optional<double> readTypedAmount(std::string_view text) {
  std::string digits;
  for (char c : trimWhitespace(text)) {
    if (c != ',') digits += c;
  }
  // from_chars takes a "-" sign but no "+".
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  // from_chars alone would also take "1e5", "inf" and "nan"; this scan admits digits and a single
  // point after an optional minus.
  bool seenDigit = false, seenPoint = false;
  for (size_t i = !digits.empty() && digits[0] == '-' ? 1 : 0; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return std::nullopt;
    }
  }
  if (!seenDigit) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool typedAmountIsZero(std::string_view text) {
  const auto value = readTypedAmount(text);
  // Text that is no number isn't zero, while "0.00" and "-0" are.
  return value && *value == 0;
}

}  // namespace tamberlo
