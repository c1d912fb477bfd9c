#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// The shop's sales as CSV text for spreadsheets and the accountant, each
// sale in its tax-filing view: a row per sale line or a row per receipt.
// Dates and times are in shop time (UTC+7); rows end with LF.
class SalesCsv {
 public:
  static std::string exportLines(const std::vector<SaleRow>& sales);
  static std::string exportReceipts(const std::vector<SaleRow>& sales);

  // One CSV line of quoted fields, without a line break. Quoting only: text
  // cells are guarded against formulas before they come here.
  static std::string encodeRow(const std::vector<std::string>& fields);
  // A field holding a comma, a double quote or a line feed, quoted with its
  // double quotes doubled; any other field as it is.
  static std::string escape(std::string_view field);
  // Appends the field as escape writes it, after a "'" when `guarded`.
  static void appendField(std::string& out, std::string_view field, bool guarded);
  // A whole number as its digits (100, -5), else two decimals (12.50).
  static std::string numberText(double value);
  // The byte-order mark, then the text.
  static std::string withBom(std::string_view text);
};

}  // namespace tamberlo
