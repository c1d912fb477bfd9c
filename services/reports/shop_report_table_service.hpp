#pragma once

#include <functional>
#include <vector>

#include "domain/models/accounting/shop_expense.hpp"
#include "domain/models/catalog/stock_withdraw.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/sale/after_sales_ticket.hpp"
#include "domain/models/shift/cash_shift.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/members/member_event_list.hpp"
#include "services/reports/report_supplement.hpp"
#include "services/reports/shop_report_builds.hpp"
#include "services/reports/shop_report_kind.hpp"

namespace tamberlo {

class CatalogProviders;
class StockLedger;

// The records a kind of the detailed reports lays over the cloud's.
enum class ShopReportRecords { none, members, points, credit, expenses, shifts, withdrawals, cases };
ShopReportRecords shopReportRecordsOf(ShopReportKind kind);
// The kinds whose tables list the catalogue.
bool shopReportReadsProducts(ShopReportKind kind);

// This device's records of the kind as they were found, copied on the loop.
struct ShopReportDeviceRows {
  std::vector<Member> members;
  MemberEventList<MemberPointsEvent> points;
  MemberEventList<MemberCreditEvent> credit;
  std::vector<ShopExpense> expenses;
  std::vector<CashShift> shifts;
  std::vector<StockWithdraw> withdrawals;
  std::vector<AfterSalesTicket> cases;
};

// What one kind's table is built from: the inputs read from the holders
// (shop, period, cost percent, sales, catalogue, purchase tax), this
// device's records and the cloud's supplement.
struct ShopReportSources {
  ShopReportInputs inputs;
  ShopReportDeviceRows device;
  ReportSupplement supplement;
};

// The inputs of the kind: this device's records laid over the cloud's, the
// newer row of an id winning.
ShopReportInputs mergedShopReportInputs(ShopReportInputs inputs, ShopReportRecords records,
                                        const ShopReportDeviceRows& device, const ReportSupplement& cloud);

// Builds the detailed table of one report kind from its sources: the
// catalogue's products a kind lists and the stock levels a kind of stock
// reads, each copied in slices of the loop, then the merge and the build on
// workers.
class ShopReportTableService {
 public:
  ShopReportTableService(Scheduler& scheduler, const StockLedger& ledger, const CatalogProviders& catalog)
      : scheduler_(scheduler), ledger_(ledger), catalog_(catalog) {}

  // None once `wanted` turns false between steps: a newer build replaces it.
  Future<SharedShopReportTable> build(ShopReportKind kind, ShopReportSources sources,
                                      std::function<bool()> wanted) const;

 private:
  Scheduler& scheduler_;
  const StockLedger& ledger_;
  const CatalogProviders& catalog_;
};

}  // namespace tamberlo
