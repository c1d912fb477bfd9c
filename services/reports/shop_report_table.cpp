#include "services/reports/shop_report_table.hpp"

#include "core/format/round_trip_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "services/reports/sales_csv.hpp"

namespace tamberlo {
namespace {

std::string reportCsvCell(const ReportCell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return guardSpreadsheetFormula(*text);
  return reportCellText(cell);
}

}  // namespace

std::string reportCellText(const ReportCell& cell) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(int64_t count) const { return std::to_string(count); }
    std::string operator()(double figure) const { return roundTripDecimal(figure); }
  };
  return std::visit(Visitor{}, cell);
}

std::string ShopReportTable::exportCsv() const {
  std::string out = SalesCsv::withBom("");
  std::vector<std::string> cells;
  for (const std::string& title : header) cells.push_back(guardSpreadsheetFormula(title));
  out += SalesCsv::encodeRow(cells);
  for (const ReportRow& row : rows) {
    cells.clear();
    for (const ReportCell& cell : row) cells.push_back(reportCsvCell(cell));
    out += "\r\n";
    out += SalesCsv::encodeRow(cells);
  }
  return out;
}

}  // namespace tamberlo
