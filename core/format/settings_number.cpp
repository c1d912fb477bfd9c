/*
 * Writes settings numbers and reads typed ones back, with parseSettingsBaht removing commas before
 * it hands the text to readTypedDecimal.
 */
#include "core/format/settings_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "domain/models/common/number_rules.hpp"

namespace tamberlo {

std::string formatSettingsNumber(double value) {
  value = finiteOrZero(value);
  char text[48];
  std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.2f", value);
  return text;
}

std::optional<double> readTypedDecimal(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end must be reached too: "12abc"
  // gives none, not 12.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double parseSettingsBaht(std::string_view text, double fallback) {
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  const std::optional<double> value = readTypedDecimal(digits);
  // from_chars also accepts "inf" and "nan", which the isfinite test turns into the fallback.
  return value && std::isfinite(*value) && *value >= 0 ? *value : fallback;
}

}  // namespace tamberlo
