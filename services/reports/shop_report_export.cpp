/*
 * Writes chosen rows of a built report table as CSV and saves them as a file. exportRows passes
 * its arguments by value into a coroutine, which has the text written on a worker, waits for it,
 * then starts the download and waits for that.
 */
#include "services/reports/shop_report_export.hpp"

#include "core/format/spreadsheet_formula_guard.hpp"
#include "platform/async/background.hpp"
#include "services/reports/sales_csv.hpp"
#include "services/reports/shop_report_table.hpp"

namespace tamberlo {
namespace {

// Holds what it needs itself: the page that asked may close meanwhile.
Future<ShopReportExportResult> exportShopReportRows(Scheduler& scheduler, TextFiles files, std::string fileName,
                                                    SharedShopReportTable table,
                                                    std::shared_ptr<const std::vector<size_t>> rows) {
  Future<std::string> text = runInBackground(scheduler, [table, rows] { return shopReportRowsCsv(*table, *rows); });
  // The empty continuation only waits; text.get() below then reads the finished text.
  co_await text.then([](const std::string&) {});
  Future<std::optional<std::string>> saved = files.download(std::move(fileName), text.get());
  co_await saved.then([](const std::optional<std::string>&) {});
  // A download that answers nothing gives saved = false, while rows still counts what was asked
  // for.
  co_return ShopReportExportResult{.saved = saved.get().has_value(), .rows = rows->size()};
}

}  // namespace

std::string shopReportRowsCsv(const ShopReportTable& table, const std::vector<size_t>& rows) {
  std::string out = SalesCsv::withBom("");
  for (size_t i = 0; i < table.header.size(); ++i) {
    if (i > 0) out += ',';
    SalesCsv::appendField(out, table.header[i], startsSpreadsheetFormula(table.header[i]));
  }
  // Entries must be positions in table.rows; their order is the order of the file.
  for (const size_t at : rows) {
    const ReportRow row = table.rows[at];
    out += "\r\n";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      // Only text cells are tested for formulas, so a number such as -5 gets no apostrophe and
      // stays a number in the spreadsheet.
      const bool text = row[i].kind() == ReportCell::Kind::text;
      SalesCsv::appendField(out, text ? row[i].text() : reportCellText(row[i]),
                            text && startsSpreadsheetFormula(row[i].text()));
    }
  }
  return out;
}

std::string shopReportFileName(ShopReportKind kind, const ReportPeriod& period) {
  return "report-" + std::string(toName(kind)) + "-" + period.fileLabel() + ".csv";
}

Future<ShopReportExportResult> ShopReportExport::exportRows(ShopReportKind kind, ReportPeriod period,
                                                            SharedShopReportTable table,
                                                            std::shared_ptr<const std::vector<size_t>> rows) const {
  return exportShopReportRows(scheduler_, files_, shopReportFileName(kind, period), std::move(table), std::move(rows));
}

}  // namespace tamberlo
