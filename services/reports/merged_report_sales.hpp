#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"
#include "services/reports/merge_report_sales.hpp"
#include "services/reports/report_sales_state.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// A shop's cloud receipts with this device's receipts laid over them,
// newest first, published as one shared list. It follows the queue and the
// cloud state it is bound to, but computes only while it is listened to or
// read; a large merge runs on a worker, and a newer change drops the
// result of an older merge.
class MergedReportSales {
 public:
  // Above this many receipts in all a merge leaves the loop.
  static constexpr size_t kMergeOnLoopLimit = 2000;

  MergedReportSales(Scheduler& scheduler, MemorySaleQueue& queue);
  ~MergedReportSales();
  MergedReportSales(const MergedReportSales&) = delete;
  MergedReportSales& operator=(const MergedReportSales&) = delete;

  // A new shop, cloud state or cut of the local receipts: the list empties
  // at once when the shop changes. An empty shop gives the empty list.
  void bind(std::string shopId, StateHolder<ReportSalesState>* cloud, std::function<bool(const Sale&)> keepLocal);

  // The list as last merged; a stale one starts a merge.
  const ReportSalesList& value();
  Subscription listen(std::function<void(const ReportSalesList&)> listener);

 private:
  void changed();
  void merge();
  // Merges what merge took, on a worker when large.
  void mergeTaken(ReportSalesMergeInputs inputs, bool large, uint64_t generation);
  void publish(ReportSalesList list);

  Scheduler& scheduler_;
  MemorySaleQueue& queue_;
  std::string shopId_;
  StateHolder<ReportSalesState>* cloud_ = nullptr;
  std::function<bool(const Sale&)> keepLocal_;
  StateHolder<ReportSalesList> list_{std::make_shared<const std::vector<SaleRow>>()};
  Subscription queueWatch_;
  Subscription cloudWatch_;
  bool stale_ = true;
  bool merging_ = false;
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
