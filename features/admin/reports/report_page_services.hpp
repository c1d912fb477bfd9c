#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/shop_report_table_service.hpp"
#include "services/shift/shift_store.hpp"
#include "services/stores/after_sales_store.hpp"
#include "services/stores/expense_store.hpp"
#include "services/stores/stock_withdraw_store.hpp"

namespace tamberlo {

class ReportDataHolders;

// The stores the reports read, each made when a report first reads it.
struct ReportStores {
  std::function<ShiftStore&()> shifts;
  std::function<ExpenseStore&()> expenses;
  std::function<StockWithdrawStore&()> withdrawals;
  std::function<AfterSalesStore&()> afterSales;
  std::function<StateHolder<std::vector<PurchaseTaxEntry>>&()> purchaseTax;
  // The shop report's table builds, over the ledger and the catalogue.
  std::function<ShopReportTableService()> tables;
};

// What the report pages read and reach: the shared holders, the signed-in
// staff member's rights, the stores and the report holders, files to save
// exports through, and the router.
struct ReportPageServices {
  TillSharedState& shared;
  StaffAccess access;
  ReportStores stores;
  ReportDataHolders& reports;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
  TextFiles files;
  std::function<void(const std::string&)> go;    // replaces the location
  std::function<void(const std::string&)> push;  // on top, so back returns
};

}  // namespace tamberlo
