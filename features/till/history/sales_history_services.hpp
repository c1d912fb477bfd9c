#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/bills/bill_management_service.hpp"
#include "services/bills/financial_document_service.hpp"
#include "services/bills/tax_invoice_service.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "services/reports/report_sales_state.hpp"

class QWidget;

namespace tamberlo {

class Logger;
class TaxBuyerStore;

// What the sales history, the sale detail page and the bill management
// reach: the session and the shop's settings, the till's sale history and
// the staff member's rights and the buyers' book, the bill corrections,
// reprints, invoices and documents, the report sales list of the session shop
// with its cloud state and refresh, and the screens of other subsystems.
// What is built on first use (the book, the services over the stores and
// devices) is reached through a call, when an action needs it.
struct SalesHistoryServices {
  TillSharedState& shared;
  MemorySaleQueue& saleQueue;
  StateHolder<StaffPermissionSet>& staffPermissions;
  Logger& logger;
  std::function<TaxBuyerStore&()> taxBuyers;
  std::function<BillManagementService()> bills;
  std::function<FinancialDocumentService()> documents;
  std::function<TaxInvoiceService()> taxInvoices;
  Scheduler& scheduler;
  const Clock& clock;
  MergedReportSales& sales;
  StateHolder<ReportSalesState>& cloudState;
  std::function<Future<void>()> refresh;
  std::function<Future<std::optional<Member>>(QWidget*)> memberPicker;
  // The back office's return page for a receipt number.
  std::function<Future<void>(QWidget*, std::string receiptNo)> returnPage;
};

}  // namespace tamberlo
