#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// What one merge of cloud receipts and this device's receipts reads. All of
// it is taken on the loop; the merge itself may then run on a worker.
struct ReportSalesMergeInputs {
  std::string shopId;
  std::shared_ptr<const std::vector<SaleRow>> cloud;  // null reads as none
  std::vector<SaleRow> local;                         // the queue's receipts, every shop
  // Ids of the shop's receipts whose local member change the cloud has not
  // yet confirmed.
  std::unordered_set<std::string> unconfirmedMemberIds;
  // Cuts the local receipts before the merge; none keeps every one.
  std::function<bool(const Sale&)> keepLocal;
};

// The shop's cloud receipts with this device's laid over them, newest
// first. A local receipt yields to its cloud copy only when it is synced,
// the copy has at least its refund documents, its member change is
// confirmed and it is not a local void of a bill the cloud shows active.
std::vector<SaleRow> mergeReportSales(const ReportSalesMergeInputs& inputs);

}  // namespace tamberlo
