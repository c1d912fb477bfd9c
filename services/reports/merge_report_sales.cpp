#include "services/reports/merge_report_sales.hpp"

#include <algorithm>
#include <unordered_map>

namespace tamberlo {
namespace {

bool cloudCopyStands(const Sale& local, const Sale& cloud, const ReportSalesMergeInputs& inputs) {
  return local.cloudSynced && cloud.refundDocumentIds.size() >= local.refundDocumentIds.size() &&
         !inputs.unconfirmedMemberIds.contains(local.id) &&
         !(local.status == SaleStatus::voided && cloud.status != SaleStatus::voided);
}

}  // namespace

std::vector<SaleRow> mergeReportSales(const ReportSalesMergeInputs& inputs) {
  if (inputs.shopId.empty()) return {};
  std::vector<SaleRow> merged;
  std::unordered_map<std::string_view, size_t> indexById;
  const auto place = [&](const SaleRow& sale) {
    const auto [it, added] = indexById.try_emplace(sale->id, merged.size());
    if (added) {
      merged.push_back(sale);
    } else {
      merged[it->second] = sale;
    }
  };
  if (inputs.cloud) {
    merged.reserve(inputs.cloud->size());
    indexById.reserve(inputs.cloud->size());
    for (const SaleRow& sale : *inputs.cloud) {
      if (sale->storeId == inputs.shopId) place(sale);
    }
  }
  for (const SaleRow& local : inputs.local) {
    if (local->storeId != inputs.shopId) continue;
    if (inputs.keepLocal && !inputs.keepLocal(*local)) continue;
    const auto it = indexById.find(local->id);
    if (it != indexById.end() && cloudCopyStands(*local, *merged[it->second], inputs)) continue;
    place(local);
  }
  std::stable_sort(merged.begin(), merged.end(), [](const SaleRow& a, const SaleRow& b) {
    return a->createdAt.microsecondsSinceEpoch() > b->createdAt.microsecondsSinceEpoch();
  });
  return merged;
}

}  // namespace tamberlo
