#include "features/admin/reports/shop_report/shop_report_table_provider.hpp"

#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_providers.hpp"
#include "services/reports/report_collections.hpp"
#include "services/reports/shop_report_table_service.hpp"

namespace tamberlo {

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
  if (shopReportReadsProducts(kind_)) {
    watches_.push_back(hub.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
    watches_.push_back(hub.catalog.catalogReadyProvider.listen([later](bool) { later(); }));
  }
  switch (shopReportRecordsOf(kind_)) {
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
  auto wanted = [this, alive, generation] { return alive.lock() && generation == generation_; };
  TillProviders& hub = s_.hub;
  const std::optional<StoreSession>& session = hub.sessionProvider.value();
  ShopReportSources sources{.inputs = {.shopCode = session ? session->storeId : std::string(),
                                       .period = s_.reports.reportPeriod().value(),
                                       .approxCostPercent = hub.shopSettingsProvider.value().approxCostPercent}};
  ShopReportInputs& inputs = sources.inputs;
  if (reportNeedsSales(kind_)) {
    inputs.sales = (readsWholeHistory() ? s_.reports.reportSales() : s_.reports.periodReportSales()).value();
  }
  if (!reportCollections(kind_).empty()) {
    Future<ReportSupplement> loading = s_.reports.reportSupplementForKind(kind_);
    if (loading.isDone() && !loading.hasError()) {
      sources.supplement = loading.get();
    } else if (!loading.isDone()) {
      // The device's records first; the table follows the cloud's.
      loading.onComplete([this, alive](const Future<ReportSupplement>&) {
        if (alive.lock()) stale();
      });
    }
  }
  ShopReportDeviceRows& device = sources.device;
  const std::string& shop = inputs.shopCode;
  switch (shopReportRecordsOf(kind_)) {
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
  const SharedShopReportTable built =
      co_await ShopReportTableService(s_.scheduler, hub.stockLedgerProvider(), hub.catalog)
          .build(kind_, std::move(sources), wanted);
  if (!wanted()) co_return;
  building_ = false;
  table_.set(built);
}

}  // namespace tamberlo
