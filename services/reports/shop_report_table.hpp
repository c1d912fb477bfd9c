#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/reports/report_cell.hpp"
#include "services/reports/report_texts.hpp"

namespace tamberlo {

using ReportRow = std::vector<ReportCell>;

// A row of the cells given, moved in: a braced list would copy every cell.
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
  // The texts the rows' cells refer to, shared by copies of the table.
  std::shared_ptr<ReportTexts> texts;

  // A text cell of this table, its text kept by the table.
  ReportCell text(std::string_view value);

  // The header and rows (not the note) for a spreadsheet: the byte-order
  // mark, rows joined by CR LF with no break after the last, text cells
  // guarded against formulas, figures always with a fraction (100.0).
  std::string exportCsv() const;
};

// The text a cell shows and exports (before any quoting or guard).
std::string reportCellText(const ReportCell& cell);

}  // namespace tamberlo
