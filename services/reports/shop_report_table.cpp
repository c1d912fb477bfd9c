/*
 * Stores a report table's rows and texts and writes the table out as CSV. Cells of all rows lie in
 * one run with an end position for each row, and text cells refer to texts the table keeps. Export
 * writes the header, then the rows, turning cells that are not text into text first.
 */
#include "services/reports/shop_report_table.hpp"

#include "core/format/round_trip_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "services/reports/sales_csv.hpp"

namespace tamberlo {
namespace {

// A text cell is guarded against formulas; a number never is.
void appendReportCsvCell(std::string& out, const ReportCell& cell) {
  if (cell.kind() == ReportCell::Kind::text) {
    SalesCsv::appendField(out, cell.text(), startsSpreadsheetFormula(cell.text()));
  } else {
    SalesCsv::appendField(out, reportCellText(cell), false);
  }
}

}  // namespace

ReportRows::ReportRows(std::initializer_list<std::initializer_list<ReportCell>> rows) {
  for (const auto& row : rows) {
    // Rows of two and three cells give the ends 2 and 5, so the second row is cells 2 to 4.
    cells_.insert(cells_.end(), row.begin(), row.end());
    ends_.push_back(cells_.size());
  }
}

ReportCell ShopReportTable::text(std::string_view value) {
  // Made with the first text; copies of the table taken after that share it.
  if (!texts) texts = std::make_shared<ReportTexts>();
  return ReportCell::referring(texts->keep(value));
}

std::string reportCellText(const ReportCell& cell) {
  switch (cell.kind()) {
    case ReportCell::Kind::empty:
      return {};
    case ReportCell::Kind::text:
      return std::string(cell.text());
    case ReportCell::Kind::count:
      return std::to_string(cell.count());
    case ReportCell::Kind::figure:
      return roundTripDecimal(cell.figure());
  }
  return {};
}

std::string ShopReportTable::exportCsv() const {
  std::string out = SalesCsv::withBom("");
  for (size_t i = 0; i < header.size(); ++i) {
    if (i > 0) out += ',';
    SalesCsv::appendField(out, header[i], startsSpreadsheetFormula(header[i]));
  }
  for (const ReportRow row : rows) {
    out += "\r\n";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      appendReportCsvCell(out, row[i]);
    }
  }
  return out;
}

}  // namespace tamberlo
