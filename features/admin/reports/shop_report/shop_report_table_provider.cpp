#include "features/admin/reports/shop_report/shop_report_table_provider.hpp"

#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_catalog_products.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/async/background.hpp"
#include "services/reports/merge_report_records.hpp"
#include "services/reports/report_collections.hpp"
#include "services/reports/report_stock_levels.hpp"

namespace tamberlo {
namespace {

// This device's records as the page found them, copied on the loop; the
// merge with the cloud's runs on the worker.
struct ShopReportDeviceRows {
  std::vector<Member> members;
  MemberEventList<MemberPointsEvent> points;
  MemberEventList<MemberCreditEvent> credit;
  std::vector<ShopExpense> expenses;
  std::vector<CashShift> shifts;
  std::vector<StockWithdraw> withdrawals;
  std::vector<AfterSalesTicket> cases;
};

template <class T>
ReportRecords<T> mergedReportRows(const ReportRecords<T>& cloud, const std::vector<T>& device,
                                  std::function<std::optional<DateTime>(const T&)> timeOf) {
  return std::make_shared<const std::vector<T>>(mergeReportRecords(
      reportRecords(cloud), device, [](const T& row) -> const std::string& { return row.id; }, timeOf));
}

template <class Event>
std::vector<Event> eventRows(const MemberEventList<Event>& events) {
  return std::vector<Event>(events.begin(), events.end());
}

enum class ShopReportRecords { none, members, points, credit, expenses, shifts, withdrawals, cases };

ShopReportRecords recordsOf(ShopReportKind kind) {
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

std::optional<DateTime> memberTime(const Member& m) { return m.updatedAt ? m.updatedAt : m.createdAt; }
template <class T>
std::optional<DateTime> createdTime(const T& row) {
  return row.createdAt;
}
std::optional<DateTime> shiftTime(const CashShift& s) { return s.closedAt ? s.closedAt : std::optional(s.openedAt); }
std::optional<DateTime> caseTime(const AfterSalesTicket& c) { return c.updatedAt; }

// The inputs of the kind: this device's records laid over the cloud's.
ShopReportInputs mergedShopReportInputs(ShopReportInputs inputs, ShopReportRecords records,
                                        const ShopReportDeviceRows& device, const ReportSupplement& cloud) {
  switch (records) {
    case ShopReportRecords::members:
      inputs.members = mergedReportRows<Member>(cloud.members, device.members, memberTime);
      break;
    case ShopReportRecords::points:
      inputs.pointsEvents = mergedReportRows<MemberPointsEvent>(cloud.pointsHistory, eventRows(device.points),
                                                                createdTime<MemberPointsEvent>);
      break;
    case ShopReportRecords::credit:
      inputs.creditEvents = mergedReportRows<MemberCreditEvent>(cloud.creditHistory, eventRows(device.credit),
                                                                createdTime<MemberCreditEvent>);
      break;
    case ShopReportRecords::expenses:
      inputs.expenses = mergedReportRows<ShopExpense>(cloud.expenses, device.expenses, createdTime<ShopExpense>);
      break;
    case ShopReportRecords::shifts:
      inputs.shifts = mergedReportRows<CashShift>(cloud.shifts, device.shifts, shiftTime);
      break;
    case ShopReportRecords::withdrawals:
      inputs.withdrawals =
          mergedReportRows<StockWithdraw>(cloud.withdrawals, device.withdrawals, createdTime<StockWithdraw>);
      break;
    case ShopReportRecords::cases:
      inputs.afterSalesCases = mergedReportRows<AfterSalesTicket>(cloud.cases, device.cases, caseTime);
      break;
    case ShopReportRecords::none:
      break;
  }
  return inputs;
}

}  // namespace

ShopReportTableProvider::ShopReportTableProvider(ReportPageServices& services, ShopReportKind kind)
    : s_(services), kind_(kind) {
  auto later = [this] { stale(); };
  TillProviders& hub = s_.hub;
  watches_.push_back(hub.sessionProvider.listen([later](const auto&) { later(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([later](const ReportPeriod&) { later(); }));
  watches_.push_back(hub.shopSettingsProvider.listen([later](const ShopSettings&) { later(); }));
  if (reportNeedsSales(kind_)) {
    MergedReportSales& sales = readsWholeHistory() ? s_.reports.reportSales() : s_.reports.periodReportSales();
    watches_.push_back(sales.listen([later](const ReportSalesList&) { later(); }));
  }
  if (readsProducts()) {
    watches_.push_back(hub.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
    watches_.push_back(hub.catalog.catalogReadyProvider.listen([later](bool) { later(); }));
  }
  switch (recordsOf(kind_)) {
    case ShopReportRecords::members:
      watches_.push_back(hub.membersProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::points:
      watches_.push_back(hub.memberPointsHistoryProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::credit:
      watches_.push_back(hub.memberCreditHistoryProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::expenses:
      watches_.push_back(hub.expenseStoreProvider().listen(later));
      break;
    case ShopReportRecords::shifts:
      watches_.push_back(hub.shiftStoreProvider().listen(later));
      break;
    case ShopReportRecords::withdrawals:
      watches_.push_back(hub.stockWithdrawStoreProvider().listen(later));
      break;
    case ShopReportRecords::cases:
      watches_.push_back(hub.afterSalesStoreProvider().listen(later));
      break;
    case ShopReportRecords::none:
      break;
  }
  if (kind_ == ShopReportKind::purchaseTax) {
    watches_.push_back(hub.purchaseTaxProvider().listen([later](const auto&) { later(); }));
  }
  stale();
}

ShopReportTableProvider::~ShopReportTableProvider() { *alive_ = false; }

bool ShopReportTableProvider::readsProducts() const {
  switch (kind_) {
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

void ShopReportTableProvider::refresh() {
  s_.reports.discardReportSupplementForKind(kind_);
  if (reportNeedsSales(kind_)) {
    (readsWholeHistory() ? s_.reports.reportSalesSource() : s_.reports.periodReportSalesSource()).refresh();
  }
  stale();
}

void ShopReportTableProvider::stale() {
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { gather(++generation_); });
}

Future<void> ShopReportTableProvider::gather(uint64_t generation) {
  building_ = true;
  std::weak_ptr<bool> alive = alive_;
  TillProviders& hub = s_.hub;
  const std::optional<StoreSession>& session = hub.sessionProvider.value();
  ShopReportInputs inputs{.shopCode = session ? session->storeId : std::string(),
                          .period = s_.reports.reportPeriod().value(),
                          .approxCostPercent = hub.shopSettingsProvider.value().approxCostPercent};
  if (reportNeedsSales(kind_)) {
    inputs.sales = (readsWholeHistory() ? s_.reports.reportSales() : s_.reports.periodReportSales()).value();
  }
  ReportSupplement supplement;
  if (!reportCollections(kind_).empty()) {
    Future<ReportSupplement> loading = s_.reports.reportSupplementForKind(kind_);
    if (loading.isDone() && !loading.hasError()) {
      supplement = loading.get();
    } else if (!loading.isDone()) {
      // The device's records first; the table follows the cloud's.
      loading.onComplete([this, alive](const Future<ReportSupplement>&) {
        if (alive.lock()) stale();
      });
    }
  }
  const ShopReportRecords records = recordsOf(kind_);
  ShopReportDeviceRows device;
  const std::string& shop = inputs.shopCode;
  switch (records) {
    case ShopReportRecords::members:
      device.members = hub.membersProvider.value();
      break;
    case ShopReportRecords::points:
      device.points = hub.memberPointsHistoryProvider.value();
      break;
    case ShopReportRecords::credit:
      device.credit = hub.memberCreditHistoryProvider.value();
      break;
    case ShopReportRecords::expenses:
      device.expenses = hub.expenseStoreProvider().forStore(shop);
      break;
    case ShopReportRecords::shifts:
      device.shifts = hub.shiftStoreProvider().forStore(shop);
      break;
    case ShopReportRecords::withdrawals:
      device.withdrawals = hub.stockWithdrawStoreProvider().forStore(shop);
      break;
    case ShopReportRecords::cases:
      device.cases = hub.afterSalesStoreProvider().forStore(shop);
      break;
    case ShopReportRecords::none:
      break;
  }
  if (kind_ == ShopReportKind::purchaseTax) {
    inputs.purchaseTax = std::make_shared<const std::vector<PurchaseTaxEntry>>(hub.purchaseTaxProvider().value());
  }
  if (readsProducts()) {
    Future<std::shared_ptr<const std::vector<Product>>> products =
        reportCatalogProductsInSlices(s_.scheduler, hub.catalog);
    co_await products.then([](const auto&) {});
    if (!alive.lock() || generation != generation_) co_return;
    inputs.products = products.get();
    if (kind_ == ShopReportKind::stock || kind_ == ShopReportKind::expiry) {
      Future<std::shared_ptr<const ReportStockLevels>> levels =
          reportStockLevelsInSlices(s_.scheduler, hub.stockLedgerProvider(), inputs.products);
      co_await levels.then([](const auto&) {});
      if (!alive.lock() || generation != generation_) co_return;
      inputs.stockLevels = levels.get();
    }
  }
  Future<ShopReportInputs> merged = runInBackground(
      s_.scheduler,
      [inputs = std::move(inputs), records, device = std::move(device), supplement = std::move(supplement)] {
        return mergedShopReportInputs(inputs, records, device, supplement);
      });
  co_await merged.then([](const ShopReportInputs&) {});
  if (!alive.lock() || generation != generation_) co_return;
  Future<SharedShopReportTable> built =
      buildShopReportInBackground(s_.scheduler, shareShopReports(s_.scheduler, merged.get()), kind_);
  co_await built.then([](const SharedShopReportTable&) {});
  if (!alive.lock() || generation != generation_) co_return;
  building_ = false;
  table_.set(built.get());
}

}  // namespace tamberlo
