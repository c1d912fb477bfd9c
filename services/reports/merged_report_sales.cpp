/*
 * Keeps the merged list in step with the queue and the cloud state. A change marks the list stale
 * and raises the generation, and merges at once only if someone listens; otherwise the next
 * value() or listen() starts the merge. One merge runs at a time: merge() takes the inputs,
 * mergeTaken() combines them, and the result is published only if the generation has not moved
 * since.
 */
#include "services/reports/merged_report_sales.hpp"

#include "platform/async/off_loop.hpp"
#include "services/reports/merge_report_sales.hpp"

namespace tamberlo {

MergedReportSales::MergedReportSales(Scheduler& scheduler, MemorySaleQueue& queue)
    : scheduler_(scheduler), queue_(queue) {
  queueWatch_ = queue_.listen([this] { changed(); });
}

// Continuations of a running merge share this flag and return on it before they touch any member.
MergedReportSales::~MergedReportSales() { *alive_ = false; }

void MergedReportSales::bind(std::string shopId, StateHolder<ReportSalesState>* cloud,
                             std::function<bool(const Sale&)> keepLocal) {
  const bool otherShop = shopId != shopId_;
  shopId_ = std::move(shopId);
  cloud_ = cloud;
  keepLocal_ = std::move(keepLocal);
  cloudWatch_ = cloud_ ? cloud_->listen([this](const ReportSalesState&) { changed(); }) : Subscription();
  ++generation_;  // whatever is merging was merged for the old binding
  if (otherShop) publish(std::make_shared<const std::vector<SaleRow>>());
  changed();
}

const ReportSalesList& MergedReportSales::value() {
  // The merge may finish after this returns, in which case the caller gets the previous list.
  if (stale_) merge();
  return list_.value();
}

Subscription MergedReportSales::listen(std::function<void(const ReportSalesList&)> listener) {
  // Subscribed before the merge starts, so its result reaches this listener too.
  Subscription subscription = list_.listen(std::move(listener));
  if (stale_) merge();
  return subscription;
}

void MergedReportSales::changed() {
  stale_ = true;
  ++generation_;
  if (list_.listenerCount() > 0) merge();
}

void MergedReportSales::merge() {
  if (merging_) return;  // the running merge sees the generation moved and merges again
  // Cleared before the inputs are read, so that a change during the merge can set it again.
  stale_ = false;
  ReportSalesMergeInputs inputs{.shopId = shopId_, .keepLocal = keepLocal_};
  if (!shopId_.empty()) {
    if (cloud_) inputs.cloud = cloud_->value().sales;
    for (const SaleKey& key : queue_.unconfirmedMemberEdits()) {
      // An edit belonging to another shop is skipped: the id must resolve to this same key within
      // the bound shop.
      if (queue_.resolveKey(key.saleId, shopId_) == key) inputs.unconfirmedMemberIds.insert(key.saleId);
    }
  }
  const size_t localRows = shopId_.empty() ? 0 : queue_.rows().size();
  const bool large = localRows + (inputs.cloud ? inputs.cloud->size() : 0) > kMergeOnLoopLimit;
  const uint64_t generation = generation_;
  merging_ = true;
  // With 3000 cloud receipts and no local ones the merge is large but has nothing to slice, so it
  // goes straight to mergeTaken().
  if (!large || localRows == 0) {
    if (localRows > 0) inputs.local = queue_.receipts();
    mergeTaken(std::move(inputs), large, generation);
    return;
  }
  // A long history is taken a slice per turn; a change meanwhile starts over.
  queue_.receiptsInSlices().then([this, alive = alive_, generation, inputs = std::move(inputs)](
                                     const std::shared_ptr<std::vector<SaleRow>>& local) mutable {
    if (!*alive) return;
    if (!local) {
      // No rows came back, so nothing was merged. The flag must drop before merge() is called,
      // which returns at once while it is set.
      merging_ = false;
      stale_ = true;
      if (list_.listenerCount() > 0) merge();
      return;
    }
    inputs.local = std::move(*local);
    mergeTaken(std::move(inputs), true, generation);
  });
}

void MergedReportSales::mergeTaken(ReportSalesMergeInputs inputs, bool large, uint64_t generation) {
  // The work captures the scheduler and its own inputs instead of this, since the object may be
  // gone while it runs.
  Scheduler& scheduler = scheduler_;
  offLoopWhen(large, scheduler_, [large, &scheduler, inputs = std::move(inputs)]() -> ReportSalesList {
    std::vector<SaleRow> merged = mergeReportSales(inputs);
    // A year of rows is freed off the loop once the last reader lets go.
    if (large) return freedOffLoop(scheduler, std::move(merged));
    return std::make_shared<const std::vector<SaleRow>>(std::move(merged));
  }).then([this, alive = alive_, generation](const std::shared_ptr<ReportSalesList>& merged) {
    if (!*alive) return;
    merging_ = false;
    // A moved generation means the inputs are outdated: the result is dropped, and a new merge
    // starts if someone still listens.
    if (generation == generation_) {
      publish(*merged);
    } else if (stale_ && (list_.listenerCount() > 0)) {
      merge();
    }
  });
}

void MergedReportSales::publish(ReportSalesList list) { list_.set(std::move(list)); }

}  // namespace tamberlo
