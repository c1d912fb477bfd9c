#pragma once

#include <memory>
#include <string>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/reports/shop_reports.hpp"

namespace tamberlo {

// A built table shared with its readers and freed off the loop.
using SharedShopReportTable = std::shared_ptr<const ShopReportTable>;

// Reports to build from, shared with the builds and freed off the loop:
// their lookups over a year of sales take the loop too long to free.
std::shared_ptr<const ShopReports> shareShopReports(Scheduler& scheduler, ShopReportInputs inputs);

// Builds one table of the reports on a worker thread: a year of sales must
// never be walked on the loop.
Future<SharedShopReportTable> buildShopReportInBackground(Scheduler& scheduler,
                                                          std::shared_ptr<const ShopReports> reports,
                                                          ShopReportKind kind);

// The table's CSV text, written on a worker thread.
Future<std::shared_ptr<const std::string>> exportShopReportInBackground(Scheduler& scheduler,
                                                                        SharedShopReportTable table);

}  // namespace tamberlo
