/*
 * Loads one shop's cloud receipts and publishes each stage as a whole state value: loading with
 * the old list still in it, then either the new list with its time or the old list with a message.
 * The liveness flag is shared with the posted first refresh and with a running load, so neither
 * touches the source once it is disposed.
 */
#include "features/admin/reports/report_sales_source.hpp"

namespace tamberlo {

const std::vector<SaleRow>& reportSalesOf(const ReportSalesState& state) {
  static const std::vector<SaleRow> none;
  return state.sales ? *state.sales : none;
}

ReportSalesSource::ReportSalesSource(std::string shopId, ReportSalesLoad load, Scheduler& scheduler, const Clock& clock)
    : shopId_(std::move(shopId)), load_(std::move(load)), clock_(clock) {
  // The holder hands the source out first; the loading state follows at once.
  scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (const auto held = alive.lock(); held && *held) refresh();
  });
}

ReportSalesSource::~ReportSalesSource() { dispose(); }

void ReportSalesSource::dispose() { *alive_ = false; }

Future<void> ReportSalesSource::refresh() {
  if (!*alive_ || state_.value().loading || shopId_.empty()) co_return;
  const ReportSalesState before = state_.value();
  state_.set({.sales = before.sales, .loading = true, .message = std::nullopt, .loadedAt = before.loadedAt});
  // Own copy of the flag: the source may be gone after the await, so this local is read before any
  // member.
  const std::shared_ptr<bool> alive = alive_;
  ReportSalesList loaded;
  bool failed = false;
  try {
    loaded = co_await load_(shopId_);
  } catch (...) {
    failed = true;
  }
  if (!*alive) co_return;
  if (failed) {
    state_.set({.sales = before.sales, .loading = false, .message = kLoadFailedMessage, .loadedAt = before.loadedAt});
  } else {
    state_.set({.sales = std::move(loaded), .loading = false, .message = std::nullopt, .loadedAt = clock_.now()});
  }
}

}  // namespace tamberlo
