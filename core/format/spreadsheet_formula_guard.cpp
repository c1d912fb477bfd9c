#include "core/format/spreadsheet_formula_guard.hpp"

#include <cstdint>

namespace tamberlo {
namespace {

// The white space of a regular expression's \s: ASCII spaces and the
// Unicode space separators, line and paragraph separators and U+FEFF.
bool isFormulaGuardSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the code point at `at`, moving past it; a malformed byte reads
// as itself so the walk always moves on.
char32_t nextFormulaGuardCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (length == 1 || at + length > text.size()) {
    ++at;
    return lead;
  }
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return code;
}

}  // namespace

bool startsSpreadsheetFormula(std::string_view text) {
  if (!text.empty() && (text.front() == '\t' || text.front() == '\r')) return true;
  size_t at = 0;
  while (at < text.size()) {
    const char32_t c = nextFormulaGuardCodePoint(text, at);
    if (c == U'=' || c == U'+' || c == U'-' || c == U'@') return true;
    if (!isFormulaGuardSpace(c)) return false;
  }
  return false;
}

std::string guardSpreadsheetFormula(std::string_view text) {
  return startsSpreadsheetFormula(text) ? "'" + std::string(text) : std::string(text);
}

}  // namespace tamberlo
