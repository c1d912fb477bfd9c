/*
 * Turns the field's text into a number, the number into a discount in baht, and the text of one
 * mode into that of the other. Text that does not read as a number counts as 0 in sums, while
 * readsAsZero keeps it apart from a real zero.
 */
#include "features/till/pay/pay_discount_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "features/till/pay/pay_sheet_entry.hpp"

namespace tamberlo::pay_discount {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The whole text as one number, or none.
std::optional<double> parse(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  // from_chars ignores the locale and skips no spaces, hence the trimming. It also accepts "inf"
  // and "nan", which the isfinite test turns away.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

double valueOf(std::string_view text) {
  std::string plain(text);
  // "1,250.50" reads as 1250.5.
  plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
  return parse(plain).value_or(0);
}

bool readsAsZero(std::string_view text) {
  const auto value = parse(text);
  return value && *value == 0;
}

double discountOf(DiscountMode mode, double value, double base) {
  // With a base of 200, 150 per cent counts as 100 and gives 200; a negative base gives 0.
  if (mode == DiscountMode::percent)
    return std::clamp(base * std::clamp(value, 0.0, 100.0) / 100, 0.0, std::max(base, 0.0));
  return std::clamp(value, 0.0, kMaxBaht);
}

std::string convertText(DiscountMode from, DiscountMode to, std::string_view text, double base) {
  if (from == to) return std::string(text);
  const double value = valueOf(text);
  // A base of 0 or less would make the division meaningless, so it gives an empty field. 50 baht
  // of 200 becomes "25".
  if (to == DiscountMode::percent) return fieldText(base > 0 ? value / base * 100 : 0);
  return fieldText(base * std::clamp(value, 0.0, 100.0) / 100);
}

std::string fieldText(double amount) { return amount == 0 ? std::string() : PaySheetEntry::fixedForm(amount); }

}  // namespace tamberlo::pay_discount
