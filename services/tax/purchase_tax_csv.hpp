#pragma once

#include <string>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"

namespace tamberlo {

// The purchase tax book as CSV text for the accountant: a header line and a
// line per entry in the given order, LF between lines, none after the last,
// no byte-order mark. Text cells are guarded against spreadsheet formulas.
class PurchaseTaxCsv {
 public:
  static std::string exportEntries(const std::vector<PurchaseTaxEntry>& entries);
  // One line of the cells, each quoted only where it must be.
  static std::string encodeRow(const std::vector<std::string>& cells);
  // The cells of one entry.
  static std::vector<std::string> cellsOf(const PurchaseTaxEntry& entry);
};

}  // namespace tamberlo
