/*
 * Turns single CSV cells into text or numbers, and numbers back into cell text, without keeping
 * any state. A number cell loses its commas and one leading plus, then has to be used up to its
 * last character, so "12abc" gives none and not 12. The caller trims number cells first, since a
 * space left in one makes the read fail; text cells are trimmed here.
 */
#include "services/catalog/csv/csv_cells.hpp"

#include <charconv>
#include <cmath>

#include "core/format/round_trip_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";

// Where the commas stand is not checked: "1,250" and "12,50" both become "1250".
std::string csvWithoutCommas(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (char c : cell) {
    if (c != ',') out.push_back(c);
  }
  return out;
}

bool isCsvDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool isCsvDecimalLiteral(std::string_view s) {
  size_t at = 0;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  size_t digits = 0;
  while (at < s.size() && isCsvDigit(s[at])) ++at, ++digits;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && isCsvDigit(s[at])) ++at, ++digits;
  }
  // Digits before and after the point share one count, so "5." and ".5" pass while "." and a lone
  // sign do not.
  if (digits == 0) return false;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    size_t exponentDigits = 0;
    while (at < s.size() && isCsvDigit(s[at])) ++at, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return at == s.size();
}

// A Thai letter starts with 0xE0, which gives 3. A stray continuation byte counts as 1, so a walk
// by these lengths still moves forward on malformed text.
size_t csvSequenceLength(unsigned char lead) {
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// from_chars takes no leading "+".
std::string_view csvWithoutPlus(std::string_view s) { return !s.empty() && s.front() == '+' ? s.substr(1) : s; }

}  // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with(kCsvByteOrderMark) ? text.substr(kCsvByteOrderMark.size()) : text;
}

std::string withoutCsvWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // substr stops at the end of the text, so a sequence cut short there is taken as it is and
    // nothing past the end is read.
    const std::string_view character = text.substr(at, csvSequenceLength(static_cast<unsigned char>(text[at])));
    // One code point is white space when trimming leaves nothing of it.
    if (!isBlank(character)) out.append(character);
    at += character.size();
  }
  return out;
}

std::string csvTextCell(std::string_view cell) {
  std::string text = trimWhitespace(cell);
  // The apostrophe goes only when the rest would start a formula; before other text it belongs to
  // the cell and stays.
  if (text.starts_with('\'') && startsSpreadsheetFormula(std::string_view(text).substr(1))) {
    return trimWhitespace(std::string_view(text).substr(1));
  }
  return text;
}

std::optional<double> readCsvDecimal(std::string_view trimmedCell) {
  const std::string number = csvWithoutCommas(trimmedCell);
  // from_chars would also take "inf" and "nan", so the shape is checked before it runs.
  if (!isCsvDecimalLiteral(number)) return std::nullopt;
  const std::string_view digits = csvWithoutPlus(number);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for a double, such as "1e999", comes back as an error and gives none.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> readCsvWhole(std::string_view trimmedCell) {
  const std::string number = csvWithoutCommas(trimmedCell);
  const std::string_view digits = csvWithoutPlus(number);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at a point, so "12.0" leaves ".0" unread and gives none, as does a value
  // beyond 64 bits.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string csvNumberText(double value) {
  std::string text = roundTripDecimal(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

}  // namespace tamberlo
