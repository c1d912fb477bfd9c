#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/shop_report_builds.hpp"
#include "services/reports/shop_report_kind.hpp"

namespace tamberlo {

// The table's header and the rows given as CSV, by the table's own export
// rule: text cells guarded against formulas, numbers as they are.
std::string shopReportRowsCsv(const ShopReportTable& table, const std::vector<size_t>& rows);

// "report-<kind>-<period>.csv".
std::string shopReportFileName(ShopReportKind kind, const ReportPeriod& period);

// What an export answered: whether the file was saved (not when the save
// was cancelled) and how many rows it holds.
struct ShopReportExportResult {
  bool saved = false;
  size_t rows = 0;
};

// Saves the searched rows of a detailed report (every page) as one CSV
// file: the text written on a worker, then handed to the file save. A
// failed save fails the answer.
class ShopReportExport {
 public:
  ShopReportExport(Scheduler& scheduler, TextFiles files) : scheduler_(scheduler), files_(std::move(files)) {}

  Future<ShopReportExportResult> exportRows(ShopReportKind kind, ReportPeriod period, SharedShopReportTable table,
                                            std::shared_ptr<const std::vector<size_t>> rows) const;

 private:
  Scheduler& scheduler_;
  TextFiles files_;
};

}  // namespace tamberlo
