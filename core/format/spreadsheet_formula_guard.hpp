#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// A text cell a spreadsheet would run as a formula: after optional white
// space it starts with "=", "+", "-" or "@", or it starts with a tab or a
// carriage return (both also open a formula in some spreadsheets).
bool startsSpreadsheetFormula(std::string_view text);

// The text of a CSV text cell, with "'" in front when it would start a
// formula. Cells written from numbers never come here: -5 stays -5.
std::string guardSpreadsheetFormula(std::string_view text);

}  // namespace tamberlo
