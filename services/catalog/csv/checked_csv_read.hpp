#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// An importer's read of a CSV file: every row, or the problems and no row,
// so a bad number never reaches a stored record as 0.
template <class Row>
struct CheckedCsvRead {
  std::vector<Row> rows;
  // Thai, one per bad cell, in file order.
  std::vector<std::string> problems;

  bool ok() const { return problems.empty(); }
};

// The Thai problem of a number cell that does not read: its row as a
// spreadsheet numbers it (the first line is 1), its column's export header
// and the cell as written.
std::string csvNumberProblem(int spreadsheetRow, std::string_view header, std::string_view cell, bool wholeOnly);

}  // namespace tamberlo
