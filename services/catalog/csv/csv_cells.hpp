#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cell reading shared by the product and member CSV readers.
namespace tamberlo {

// The text without one byte-order mark at its very start.
std::string_view withoutByteOrderMark(std::string_view text);

// A text cell trimmed, without the "'" an export put before a formula-like
// text (see guardSpreadsheetFormula), so exported text reads back as it was.
std::string csvTextCell(std::string_view cell);

// Every white-space character removed, inside the text too (UTF-8).
std::string withoutCsvWhitespace(std::string_view text);

// A number cell with every "," removed, read as a finite decimal number
// ("1,250", "-4.2", ".5", "1e3"); none for anything else, the empty cell too.
std::optional<double> readCsvDecimal(std::string_view trimmedCell);
// As readCsvDecimal, but only whole numbers without a point ("1,200", "-5").
std::optional<int64_t> readCsvWhole(std::string_view trimmedCell);

// A number written into a CSV: a whole value without decimals ("7"), any
// other as the shortest decimal text that reads back the same ("4.2").
std::string csvNumberText(double value);

}  // namespace tamberlo
