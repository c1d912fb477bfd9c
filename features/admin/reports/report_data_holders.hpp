#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/staff/store_session.hpp"
#include "features/admin/reports/report_sales_source.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_supplement.hpp"
#include "services/reports/shop_report_kind.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// Reads a shop's cloud receipts created in the window (both ends optional).
using ReportSalesLoader = std::function<Future<std::vector<Sale>>(std::string shopId, std::optional<DateTime> start,
                                                                  std::optional<DateTime> endExclusive)>;

// One time range of the sales dashboard, as instants.
struct DashboardRange {
  DateTime start;
  DateTime endExclusive;
  bool operator==(const DashboardRange&) const = default;
};

// What the report holders are built from, once, at start-up.
struct ReportDataSetup {
  StateHolder<std::optional<StoreSession>>& session;
  MemorySaleQueue& queue;
  SaleCloudSync& saleCloud;
  ReportSupplementSources supplements;
  Scheduler& scheduler;
  const Clock& clock;
};

// A source rebuilt in place: its state is mirrored into one holder that
// outlives each source, so readers keep their subscriptions.
struct KeptReportSalesSource {
  std::function<ReportSalesLoad()> makeLoad;
  std::unique_ptr<ReportSalesSource> source;
  StateHolder<ReportSalesState> mirror;
  Subscription follow;

  // The source of `shop`, made when there is none.
  ReportSalesSource& keep(const std::string& shop, Scheduler& scheduler, const Clock& clock);
  // A new source of `shop` in place of the one made before; none made yet
  // stays none.
  void rebuild(const std::string& shop, Scheduler& scheduler, const Clock& clock);
};

// The cloud history and merged list of one dashboard range, alive while
// a page holds it.
class DashboardSales {
 public:
  DashboardSales(DashboardRange range, ReportSalesLoad load, Scheduler& scheduler, MemorySaleQueue& queue,
                 const Clock& clock);
  DashboardSales(const DashboardSales&) = delete;
  DashboardSales& operator=(const DashboardSales&) = delete;

  const DashboardRange& range() const { return range_; }
  StateHolder<ReportSalesState>& state() { return kept_.mirror; }
  MergedReportSales& sales() { return merged_; }
  Future<void> refresh() { return kept_.source->refresh(); }
  // The range's cloud history of `shop` (none for the empty id), merged with
  // this device's receipts of the range.
  void follow(const std::string& shop);

 private:
  DashboardRange range_;
  Scheduler& scheduler_;
  const Clock& clock_;
  KeptReportSalesSource kept_;
  MergedReportSales merged_;
};

// Every report's sales, period and supplement: the shop's cloud histories
// (whole, selected period, dashboard ranges) each merged with this device's
// receipts, the period all report pages share, and the records some
// reports need besides sales. All of it belongs to the loop thread.
class ReportDataHolders {
 public:
  explicit ReportDataHolders(ReportDataSetup setup);
  ~ReportDataHolders();
  ReportDataHolders(const ReportDataHolders&) = delete;
  ReportDataHolders& operator=(const ReportDataHolders&) = delete;

  // The selected period; this month to today when first read. Kept for the
  // whole run, across sign-outs.
  StateHolder<ReportPeriod>& reportPeriod();

  // The whole history and the selected period's history of the signed-in
  // shop, made when first read; a new session (or period) makes a new one.
  // The states stay the same holders across those changes.
  ReportSalesSource& reportSalesSource();
  ReportSalesSource& periodReportSalesSource();
  StateHolder<ReportSalesState>& reportSalesState();
  StateHolder<ReportSalesState>& periodReportSalesState();

  // The merged lists, newest first; empty without a shop.
  MergedReportSales& reportSales();
  MergedReportSales& periodReportSales();

  // One source and list per range, shared while held.
  std::shared_ptr<DashboardSales> dashboardSales(const DashboardRange& range);

  // The shop's supplement, all five collections, or those a kind needs;
  // kept until discarded or the session changes.
  Future<ReportSupplement> reportSupplement();
  Future<ReportSupplement> reportSupplementForKind(ShopReportKind kind);
  void discardReportSupplement();
  void discardReportSupplementForKind(ShopReportKind kind);

 private:
  std::string shopId() const;
  void onSessionChanged();
  void onPeriodChanged();
  ReportSalesSource& keep(KeptReportSalesSource& kept);
  void bindWholeHistory();
  void bindPeriod();
  ReportSalesLoad wholeHistoryLoad() const;
  ReportSalesLoad periodLoad(const ReportPeriod& period) const;
  ReportSalesLoad rangeLoad(const DashboardRange& range) const;

  ReportDataSetup setup_;
  ReportSalesLoader loader_;
  std::optional<StateHolder<ReportPeriod>> period_;
  Subscription periodWatch_;
  Subscription sessionWatch_;
  KeptReportSalesSource whole_;
  KeptReportSalesSource periodSource_;
  std::unique_ptr<MergedReportSales> wholeSales_;
  std::unique_ptr<MergedReportSales> periodSales_;
  std::vector<std::weak_ptr<DashboardSales>> dashboards_;
  std::optional<Future<ReportSupplement>> supplement_;
  std::map<ShopReportKind, Future<ReportSupplement>> supplementByKind_;
};

}  // namespace tamberlo
