#pragma once

#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/sync/report_sales_page.hpp"

namespace tamberlo {

// Every sale of the shop, one per sale id (a later page replaces an earlier
// copy), read page by page until a page has no cursor. Fails with a
// StateError when a page answers the cursor it was given, which would loop.
// A large load is merged on a worker.
Future<std::vector<Sale>> loadReportSalesPages(Scheduler& scheduler, ReportSalesPageReader readPage,
                                               std::string shopId);

}  // namespace tamberlo
