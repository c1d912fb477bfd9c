#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tamberlo {

// One cell of a report: absent, a text, a count or a money or quantity
// figure. The type decides how the cell is written.
using ReportCell = std::variant<std::monostate, std::string, int64_t, double>;
using ReportRow = std::vector<ReportCell>;

// A row of the cells given, moved in: a braced list would copy every text.
template <class... Cells>
ReportRow reportRow(Cells&&... cells) {
  ReportRow row;
  row.reserve(sizeof...(cells));
  (row.emplace_back(std::forward<Cells>(cells)), ...);
  return row;
}

// One built shop report: the header, the rows and the note that says how
// the figures were made.
struct ShopReportTable {
  std::vector<std::string> header;
  std::vector<ReportRow> rows;
  std::string note;

  // The header and rows (not the note) for a spreadsheet: the byte-order
  // mark, rows joined by CR LF with no break after the last, text cells
  // guarded against formulas, figures always with a fraction (100.0).
  std::string exportCsv() const;
};

// The text a cell shows and exports (before any quoting or guard).
std::string reportCellText(const ReportCell& cell);

}  // namespace tamberlo
