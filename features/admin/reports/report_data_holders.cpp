/*
 * Loads the shop's cloud receipts for the whole history, the selected period and dashboard ranges,
 * and binds them to lists that merge in this device's receipts. Data runs from a cloud pull
 * through shareLoadedSales into a source, whose state is copied into a mirror that the merged list
 * reads. Sources, lists and supplements are made on first use and then kept. A session or period
 * change rebuilds the existing sources first and binds the lists afterwards, because binding
 * reuses whatever source is already there.
 */
#include "features/admin/reports/report_data_holders.hpp"

#include <algorithm>

#include "platform/async/off_loop.hpp"
#include "services/reports/report_collections.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

// Shares the loaded receipts a row each, keeping those `keep` accepts; a
// large load is copied into rows on a worker.
// The future and the filter come by value, so they live as long as the frame.
Future<ReportSalesList> shareLoadedSales(Scheduler& scheduler, Future<std::vector<Sale>> loading,
                                         std::function<bool(const Sale&)> keep) {
  // Waits without taking the value: awaiting the future itself copies the
  // whole load on the loop.
  co_await loading.then([](const std::vector<Sale>&) {});
  // The comparison is strict, so a load of exactly kMergeOnLoopLimit receipts still counts as
  // small.
  const bool large = loading.get().size() > MergedReportSales::kMergeOnLoopLimit;
  const std::shared_ptr<ReportSalesList> shared =
      co_await offLoopWhen(large, scheduler, [&scheduler, loading, keep, large]() -> ReportSalesList {
        std::vector<SaleRow> rows;
        // Reserves for the unfiltered load, an upper bound, since the filter can only drop
        // receipts.
        rows.reserve(loading.get().size());
        for (const Sale& sale : loading.get()) {
          // A null filter accepts every receipt. Each accepted one is copied into its own shared
          // row, so the list holds pointers rather than whole receipts.
          if (!keep || keep(sale)) rows.push_back(std::make_shared<const Sale>(sale));
        }
        if (large) return freedOffLoop(scheduler, std::move(rows));
        return std::make_shared<const std::vector<SaleRow>>(std::move(rows));
      });
  co_return *shared;
}

DateTime localMidnight(const CivilDate& day) { return DateTime::local(day.year, day.month, day.day); }

}  // namespace

// An existing source is returned whatever shop is passed, so a change of shop has to go through
// rebuild.
ReportSalesSource& KeptReportSalesSource::keep(const std::string& shop, Scheduler& scheduler, const Clock& clock) {
  if (!source) {
    source = std::make_unique<ReportSalesSource>(shop, makeLoad(), scheduler, clock);
    // Takes over the new source's starting state; without this, readers would keep seeing the
    // former source's state until the new one changes.
    mirror.set(source->value());
    follow = source->state().listen([this](const ReportSalesState& s) { mirror.set(s); });
  }
  return *source;
}

void KeptReportSalesSource::rebuild(const std::string& shop, Scheduler& scheduler, const Clock& clock) {
  if (!source) return;
  // The subscription ends while the source it listens to still exists. Emptying the source then
  // makes keep take its creating branch, which calls makeLoad again.
  follow.cancel();
  source.reset();
  keep(shop, scheduler, clock);
}

DashboardSales::DashboardSales(DashboardRange range, ReportSalesLoad load, Scheduler& scheduler, MemorySaleQueue& queue,
                               const Clock& clock)
    : range_(range), scheduler_(scheduler), clock_(clock), merged_(scheduler, queue) {
  // Returns a copy of the load at each call, so it is still there for the next rebuild.
  kept_.makeLoad = [load = std::move(load)] { return load; };
}

void DashboardSales::follow(const std::string& shop) {
  if (kept_.source) {
    kept_.rebuild(shop, scheduler_, clock_);
  } else {
    kept_.keep(shop, scheduler_, clock_);
  }
  // Copied, so the filter does not reach back into this object. The range is half-open: for 1
  // March 00:00 to 2 March 00:00, a receipt made at exactly 2 March 00:00 is left out.
  const DashboardRange cut = range_;
  merged_.bind(shop, shop.empty() ? nullptr : &kept_.mirror, [cut](const Sale& sale) {
    return !sale.createdAt.isBefore(cut.start) && sale.createdAt.isBefore(cut.endExclusive);
  });
}

ReportDataHolders::ReportDataHolders(ReportDataSetup setup)
    : setup_(setup),
      loader_([&cloud = setup.saleCloud](std::string shopId, std::optional<DateTime> start,
                                         std::optional<DateTime> endExclusive) {
        return cloud.pullAllForReports(std::move(shopId), start, endExclusive);
      }) {
  whole_.makeLoad = [this] { return wholeHistoryLoad(); };
  // Runs when a source is made, not here, so a source rebuilt after a period change loads the
  // period selected by then.
  periodSource_.makeLoad = [this] { return periodLoad(reportPeriod().value()); };
  sessionWatch_ = setup_.session.listen([this](const std::optional<StoreSession>&) { onSessionChanged(); });
}

ReportDataHolders::~ReportDataHolders() = default;

std::string ReportDataHolders::shopId() const {
  const auto& session = setup_.session.value();
  return session ? session->storeId : std::string();
}

StateHolder<ReportPeriod>& ReportDataHolders::reportPeriod() {
  if (!period_) {
    period_.emplace(ReportPeriod::forPreset(setup_.clock));
    periodWatch_ = period_->listen([this](const ReportPeriod&) { onPeriodChanged(); });
  }
  return *period_;
}

ReportSalesLoad ReportDataHolders::wholeHistoryLoad() const {
  return [&cloud = setup_.saleCloud, &scheduler = setup_.scheduler](const std::string& shop) {
    return shareLoadedSales(scheduler, cloud.pullAllForReports(shop), nullptr);
  };
}

ReportSalesLoad ReportDataHolders::periodLoad(const ReportPeriod& period) const {
  // Receipts store local dates, so the window is asked in local days and
  // the answer cut again in shop days.
  std::optional<DateTime> start;
  std::optional<DateTime> endExclusive;
  if (!period.isAllTime()) {
    start = localMidnight(*period.start());
    // The last day counts in full, so the window ends at the midnight after it: a period of 1 to
    // 31 March asks from 1 March 00:00 up to 1 April 00:00. An all-time period leaves both ends
    // empty.
    endExclusive = localMidnight(addDays(*period.end(), 1));
  }
  // Everything the load needs from this period is captured by value, so a later change of period
  // does not alter a load already handed out.
  return [loader = loader_, &scheduler = setup_.scheduler, period, start, endExclusive](const std::string& shop) {
    return shareLoadedSales(scheduler, loader(shop, start, endExclusive),
                            [period](const Sale& sale) { return period.contains(sale.createdAt); });
  };
}

ReportSalesLoad ReportDataHolders::rangeLoad(const DashboardRange& range) const {
  // No filter is passed here, as the range already consists of instants; DashboardSales::follow
  // applies the same bounds to the merged list.
  return [&cloud = setup_.saleCloud, &scheduler = setup_.scheduler, range](const std::string& shop) {
    return shareLoadedSales(scheduler, cloud.pullAllForReports(shop, range.start, range.endExclusive), nullptr);
  };
}

ReportSalesSource& ReportDataHolders::keep(KeptReportSalesSource& kept) {
  return kept.keep(shopId(), setup_.scheduler, setup_.clock);
}

ReportSalesSource& ReportDataHolders::reportSalesSource() { return keep(whole_); }
ReportSalesSource& ReportDataHolders::periodReportSalesSource() { return keep(periodSource_); }

StateHolder<ReportSalesState>& ReportDataHolders::reportSalesState() {
  keep(whole_);
  return whole_.mirror;
}

StateHolder<ReportSalesState>& ReportDataHolders::periodReportSalesState() {
  keep(periodSource_);
  return periodSource_.mirror;
}

void ReportDataHolders::bindWholeHistory() {
  const std::string shop = shopId();
  // Without a shop the list gets no state, and the conditional also avoids making a source for the
  // empty id.
  wholeSales_->bind(shop, shop.empty() ? nullptr : &reportSalesState(), nullptr);
}

void ReportDataHolders::bindPeriod() {
  const std::string shop = shopId();
  // The filter keeps this copy of the period, which is why onPeriodChanged has to bind again.
  const ReportPeriod period = reportPeriod().value();
  periodSales_->bind(shop, shop.empty() ? nullptr : &periodReportSalesState(),
                     [period](const Sale& sale) { return period.contains(sale.createdAt); });
}

MergedReportSales& ReportDataHolders::reportSales() {
  if (!wholeSales_) {
    // The list must be stored before binding, since bindWholeHistory reaches it through the
    // member.
    wholeSales_ = std::make_unique<MergedReportSales>(setup_.scheduler, setup_.queue);
    bindWholeHistory();
  }
  return *wholeSales_;
}

MergedReportSales& ReportDataHolders::periodReportSales() {
  if (!periodSales_) {
    periodSales_ = std::make_unique<MergedReportSales>(setup_.scheduler, setup_.queue);
    bindPeriod();
  }
  return *periodSales_;
}

std::shared_ptr<DashboardSales> ReportDataHolders::dashboardSales(const DashboardRange& range) {
  // The vector holds weak pointers, so it does not keep a dashboard alive; entries whose pages
  // have let go are dropped here.
  std::erase_if(dashboards_, [](const auto& held) { return held.expired(); });
  for (const auto& held : dashboards_) {
    if (auto sales = held.lock(); sales && sales->range() == range) return sales;
  }
  auto sales = std::make_shared<DashboardSales>(range, rangeLoad(range), setup_.scheduler, setup_.queue, setup_.clock);
  dashboards_.push_back(sales);
  sales->follow(shopId());
  return sales;
}

void ReportDataHolders::onSessionChanged() {
  const std::string shop = shopId();
  // Sources are rebuilt before any list is bound: keep ignores the shop when a source exists, so
  // binding first would attach the lists to the former shop's receipts.
  whole_.rebuild(shop, setup_.scheduler, setup_.clock);
  periodSource_.rebuild(shop, setup_.scheduler, setup_.clock);
  if (wholeSales_) bindWholeHistory();
  if (periodSales_) bindPeriod();
  for (const auto& held : dashboards_) {
    if (const auto sales = held.lock()) sales->follow(shop);
  }
  // Supplements were loaded for the former shop; the next read loads them for the current one.
  supplement_.reset();
  supplementByKind_.clear();
}

void ReportDataHolders::onPeriodChanged() {
  // The whole history and the dashboards do not depend on the selected period, so they are left
  // alone.
  periodSource_.rebuild(shopId(), setup_.scheduler, setup_.clock);
  if (periodSales_) bindPeriod();
}

Future<ReportSupplement> ReportDataHolders::reportSupplement() {
  // The future itself is kept, so callers that ask while it is still loading share one load.
  if (!supplement_) supplement_ = ReportSupplement::load(setup_.supplements, shopId());
  return *supplement_;
}

Future<ReportSupplement> ReportDataHolders::reportSupplementForKind(ShopReportKind kind) {
  auto it = supplementByKind_.find(kind);
  if (it == supplementByKind_.end()) {
    // Each kind has its own entry with just its collections, loaded on a miss and independent of
    // the full supplement.
    it = supplementByKind_.emplace(kind, ReportSupplement::load(setup_.supplements, shopId(), reportCollections(kind)))
             .first;
  }
  return it->second;
}

// Forgets the kept future without starting a new load; that happens at the next read.
void ReportDataHolders::discardReportSupplement() { supplement_.reset(); }

void ReportDataHolders::discardReportSupplementForKind(ShopReportKind kind) { supplementByKind_.erase(kind); }

}  // namespace tamberlo
