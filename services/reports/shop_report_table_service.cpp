/*
 * Builds one report table in steps that do not block the caller. Products and stock levels are
 * loaded for the kinds that need them, then the cloud's and the device's rows of the one record
 * list the kind uses are merged in the background, and the table is built there from the result.
 * After each wait wanted() is asked, and a false answer ends the work with a null table.
 */
#include "services/reports/shop_report_table_service.hpp"

#include "platform/async/background.hpp"
#include "services/reports/merge_report_records.hpp"
#include "services/reports/report_catalog_products.hpp"
#include "services/reports/report_stock_levels.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

template <class T>
ReportRecords<T> shopReportMergedRows(const ReportRecords<T>& cloud, const std::vector<T>& device,
                                      std::function<std::optional<DateTime>(const T&)> timeOf) {
  // The result is a new list, and both sources stay unchanged. The lambda names its return type so
  // that it yields a reference; without it each id would be copied.
  return std::make_shared<const std::vector<T>>(mergeReportRecords(
      reportRecords(cloud), device, [](const T& row) -> const std::string& { return row.id; }, timeOf));
}

template <class Event>
std::vector<Event> shopReportEventRows(const MemberEventList<Event>& events) {
  // Copies the events into a vector, the form in which the merge takes device rows.
  return std::vector<Event>(events.begin(), events.end());
}

// Still empty when the member has neither time.
std::optional<DateTime> shopReportMemberTime(const Member& m) { return m.updatedAt ? m.updatedAt : m.createdAt; }
template <class T>
std::optional<DateTime> shopReportCreatedTime(const T& row) {
  return row.createdAt;
}
std::optional<DateTime> shopReportShiftTime(const CashShift& s) {
  // A shift that is still open has no closing time and goes by its opening time.
  return s.closedAt ? s.closedAt : std::optional(s.openedAt);
}
std::optional<DateTime> shopReportCaseTime(const AfterSalesTicket& c) { return c.updatedAt; }

// The scheduler, ledger and catalog are held by reference across the waits, so they must outlive
// the returned Future. The sources and wanted are taken by value and live in the coroutine.
Future<SharedShopReportTable> buildShopReportTable(Scheduler& scheduler, const StockLedger& ledger,
                                                   const CatalogProviders& catalog, ShopReportKind kind,
                                                   ShopReportSources sources, std::function<bool()> wanted) {
  ShopReportInputs inputs = std::move(sources.inputs);
  if (shopReportReadsProducts(kind)) {
    Future<std::shared_ptr<const std::vector<Product>>> products = reportCatalogProductsInSlices(scheduler, catalog);
    // Waiting on an empty continuation leaves the result in products, so wanted() can be asked
    // before it is taken.
    co_await products.then([](const auto&) {});
    if (!wanted()) co_return nullptr;
    inputs.products = products.get();
  }
  // Must follow the product step, as the levels are read for inputs.products. Both kinds are also
  // listed in shopReportReadsProducts, so the products are loaded by then.
  if (kind == ShopReportKind::stock || kind == ShopReportKind::expiry) {
    Future<std::shared_ptr<const ReportStockLevels>> levels =
        reportStockLevelsInSlices(scheduler, ledger, inputs.products);
    co_await levels.then([](const auto&) {});
    if (!wanted()) co_return nullptr;
    inputs.stockLevels = levels.get();
  }
  // The lambda owns all it reads, so the background work shares no rows with this coroutine
  // through references. It is not mutable, so the call inside copies inputs.
  Future<ShopReportInputs> merged =
      runInBackground(scheduler, [inputs = std::move(inputs), records = shopReportRecordsOf(kind),
                                  device = std::move(sources.device), supplement = std::move(sources.supplement)] {
        return mergedShopReportInputs(inputs, records, device, supplement);
      });
  co_await merged.then([](const ShopReportInputs&) {});
  if (!wanted()) co_return nullptr;
  Future<SharedShopReportTable> built =
      buildShopReportInBackground(scheduler, shareShopReports(scheduler, merged.get()), kind);
  co_await built.then([](const SharedShopReportTable&) {});
  if (!wanted()) co_return nullptr;
  co_return built.get();
}

}  // namespace

// A kind not listed here gets none, and its table is built from the records in the inputs as they
// came. A new kind that shows device rows must be added.
ShopReportRecords shopReportRecordsOf(ShopReportKind kind) {
  switch (kind) {
    case ShopReportKind::members:
    case ShopReportKind::memberBalances:
      return ShopReportRecords::members;
    case ShopReportKind::points:
      return ShopReportRecords::points;
    case ShopReportKind::credit:
      return ShopReportRecords::credit;
    case ShopReportKind::expenses:
      return ShopReportRecords::expenses;
    case ShopReportKind::shifts:
    case ShopReportKind::cashMoves:
      return ShopReportRecords::shifts;
    case ShopReportKind::withdrawals:
      return ShopReportRecords::withdrawals;
    case ShopReportKind::afterSales:
      return ShopReportRecords::cases;
    default:
      return ShopReportRecords::none;
  }
}

// For a kind not listed, inputs.products stays as the caller gave it. Stock and expiry must remain
// here because their stock levels are read from the products.
bool shopReportReadsProducts(ShopReportKind kind) {
  switch (kind) {
    case ShopReportKind::daily:
    case ShopReportKind::products:
    case ShopReportKind::categories:
    case ShopReportKind::expiry:
    case ShopReportKind::withdrawals:
    case ShopReportKind::stock:
      return true;
    default:
      return false;
  }
}

// Replaces the one list that records names and leaves the others alone. The inputs come by value,
// so the caller's own are not changed.
ShopReportInputs mergedShopReportInputs(ShopReportInputs inputs, ShopReportRecords records,
                                        const ShopReportDeviceRows& device, const ReportSupplement& cloud) {
  switch (records) {
    case ShopReportRecords::members:
      // The row type is spelled out because it cannot be deduced from a plain function passed as a
      // std::function.
      inputs.members = shopReportMergedRows<Member>(cloud.members, device.members, shopReportMemberTime);
      break;
    case ShopReportRecords::points:
      inputs.pointsEvents = shopReportMergedRows<MemberPointsEvent>(
          cloud.pointsHistory, shopReportEventRows(device.points), shopReportCreatedTime<MemberPointsEvent>);
      break;
    case ShopReportRecords::credit:
      inputs.creditEvents = shopReportMergedRows<MemberCreditEvent>(
          cloud.creditHistory, shopReportEventRows(device.credit), shopReportCreatedTime<MemberCreditEvent>);
      break;
    case ShopReportRecords::expenses:
      inputs.expenses =
          shopReportMergedRows<ShopExpense>(cloud.expenses, device.expenses, shopReportCreatedTime<ShopExpense>);
      break;
    case ShopReportRecords::shifts:
      inputs.shifts = shopReportMergedRows<CashShift>(cloud.shifts, device.shifts, shopReportShiftTime);
      break;
    case ShopReportRecords::withdrawals:
      inputs.withdrawals = shopReportMergedRows<StockWithdraw>(cloud.withdrawals, device.withdrawals,
                                                               shopReportCreatedTime<StockWithdraw>);
      break;
    case ShopReportRecords::cases:
      inputs.afterSalesCases = shopReportMergedRows<AfterSalesTicket>(cloud.cases, device.cases, shopReportCaseTime);
      break;
    case ShopReportRecords::none:
      break;
  }
  return inputs;
}

// An empty wanted would throw at its first call, so callers with no wish to stop must still pass a
// function that returns true.
Future<SharedShopReportTable> ShopReportTableService::build(ShopReportKind kind, ShopReportSources sources,
                                                            std::function<bool()> wanted) const {
  return buildShopReportTable(scheduler_, ledger_, catalog_, kind, std::move(sources), std::move(wanted));
}

}  // namespace tamberlo
