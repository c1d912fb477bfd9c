/*
 * Keeps one report table current by listening to the holders its kind reads. Each change ends in
 * stale(), which posts a gather for the whole burst; gather takes the present values, hands them
 * to the table service and publishes the result. A generation number, raised at the start of each
 * gather, tells a finished build whether a newer one has replaced it. The sources listened to in
 * the constructor must match those read in gather, or the table would miss changes.
 */
#include "features/admin/reports/shop_report/shop_report_table_provider.hpp"

#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "services/reports/report_collections.hpp"
#include "services/reports/shop_report_table_service.hpp"

namespace tamberlo {

ShopReportTableProvider::ShopReportTableProvider(ReportPageServices& services, ShopReportKind kind)
    : s_(services), kind_(kind) {
  auto later = [this] { stale(); };
  watches_.push_back(s_.shared.sessionProvider.listen([later](const auto&) { later(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([later](const ReportPeriod&) { later(); }));
  watches_.push_back(s_.shared.shopSettingsProvider.listen([later](const ShopSettings&) { later(); }));
  if (reportNeedsSales(kind_)) {
    // Cancellations read the whole history, other kinds of sales the period's. refresh() and
    // gather() make the same choice, so the three must change together.
    MergedReportSales& sales = readsWholeHistory() ? s_.reports.reportSales() : s_.reports.periodReportSales();
    watches_.push_back(sales.listen([later](const ReportSalesList&) { later(); }));
  }
  if (shopReportReadsProducts(kind_)) {
    watches_.push_back(s_.shared.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
    watches_.push_back(s_.shared.catalog.catalogReadyProvider.listen([later](bool) { later(); }));
  }
  switch (shopReportRecordsOf(kind_)) {
    case ShopReportRecords::members:
      watches_.push_back(s_.shared.membersProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::points:
      watches_.push_back(s_.shared.memberPointsHistoryProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::credit:
      watches_.push_back(s_.shared.memberCreditHistoryProvider.listen([later](const auto&) { later(); }));
      break;
    case ShopReportRecords::expenses:
      watches_.push_back(s_.stores.expenses().listen(later));
      break;
    case ShopReportRecords::shifts:
      watches_.push_back(s_.stores.shifts().listen(later));
      break;
    case ShopReportRecords::withdrawals:
      watches_.push_back(s_.stores.withdrawals().listen(later));
      break;
    case ShopReportRecords::cases:
      watches_.push_back(s_.stores.afterSales().listen(later));
      break;
    case ShopReportRecords::none:
      break;
  }
  if (kind_ == ShopReportKind::purchaseTax) {
    watches_.push_back(s_.stores.purchaseTax().listen([later](const auto&) { later(); }));
  }
  // Asks for the first table, so that it does not depend on a holder changing first.
  stale();
}

// The weak pointers taken in gather expire with the member; the flag tells anyone still sharing
// ownership of it that the provider is gone.
ShopReportTableProvider::~ShopReportTableProvider() { *alive_ = false; }

void ShopReportTableProvider::refresh() {
  // Discarded before stale(), so the gather that follows asks for the supplement anew.
  s_.reports.discardReportSupplementForKind(kind_);
  if (reportNeedsSales(kind_)) {
    (readsWholeHistory() ? s_.reports.reportSalesSource() : s_.reports.periodReportSalesSource()).refresh();
  }
  stale();
}

void ShopReportTableProvider::stale() {
  // The number is raised when the posted task runs, not when it is posted. From then on, builds
  // still under way are out of date.
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { gather(++generation_); });
}

Future<void> ShopReportTableProvider::gather(uint64_t generation) {
  building_ = true;
  std::weak_ptr<bool> alive = alive_;
  // The order matters: the generation is a member, so it may be read only once the provider is
  // known to be alive.
  auto wanted = [this, alive, generation] { return alive.lock() && generation == generation_; };
  const std::optional<StoreSession>& session = s_.shared.sessionProvider.value();
  ShopReportSources sources{.inputs = {.shopCode = session ? session->storeId : std::string(),
                                       .period = s_.reports.reportPeriod().value(),
                                       .approxCostPercent = s_.shared.shopSettingsProvider.value().approxCostPercent}};
  ShopReportInputs& inputs = sources.inputs;
  if (reportNeedsSales(kind_)) {
    inputs.sales = (readsWholeHistory() ? s_.reports.reportSales() : s_.reports.periodReportSales()).value();
  }
  if (!reportCollections(kind_).empty()) {
    Future<ReportSupplement> loading = s_.reports.reportSupplementForKind(kind_);
    // A finished supplement goes straight into the build, while a failed one is left out and the
    // table is made without it. One still loading is not waited for: its completion calls stale(),
    // and the next gather finds it done.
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
  // This and `inputs` refer into `sources`, which is moved away at the build below, so neither may
  // be used after that.
  const std::string& shop = inputs.shopCode;
  switch (shopReportRecordsOf(kind_)) {
    case ShopReportRecords::members:
      device.members = s_.shared.membersProvider.value();
      break;
    case ShopReportRecords::points:
      device.points = s_.shared.memberPointsHistoryProvider.value();
      break;
    case ShopReportRecords::credit:
      device.credit = s_.shared.memberCreditHistoryProvider.value();
      break;
    case ShopReportRecords::expenses:
      device.expenses = s_.stores.expenses().forStore(shop);
      break;
    case ShopReportRecords::shifts:
      device.shifts = s_.stores.shifts().forStore(shop);
      break;
    case ShopReportRecords::withdrawals:
      device.withdrawals = s_.stores.withdrawals().forStore(shop);
      break;
    case ShopReportRecords::cases:
      device.cases = s_.stores.afterSales().forStore(shop);
      break;
    case ShopReportRecords::none:
      break;
  }
  if (kind_ == ShopReportKind::purchaseTax) {
    // The build gets its own copy of the entries, so later changes to the holder cannot alter them
    // while it runs.
    inputs.purchaseTax = std::make_shared<const std::vector<PurchaseTaxEntry>>(s_.stores.purchaseTax().value());
  }
  const SharedShopReportTable built = co_await s_.stores.tables().build(kind_, std::move(sources), wanted);
  // If generation 4 is still awaited when 5 starts, 4 leaves here without clearing `building_`,
  // which 5 still needs. After the await the provider may also be gone, so no member is touched
  // before this check.
  if (!wanted()) co_return;
  // Cleared before the table is set, so a listener run by the change already sees building() as
  // false.
  building_ = false;
  table_.set(built);
}

}  // namespace tamberlo
