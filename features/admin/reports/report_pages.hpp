#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/report_page_services.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {

// What the report pages reach beyond the back office's common sources.
struct ReportPageSources {
  // The report holders, made at first use.
  std::function<ReportDataHolders&()> reports;
  ReportStores stores;
  Logger& logger;
  ReceiptCouponStore& coupons;
};

// Registers the reports hub and every report page.
void registerReportPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, ReportPageSources sources);

}  // namespace tamberlo
