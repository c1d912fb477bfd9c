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

// A stable sort on each row's time taken once: a year of rows sorts without
// reaching into every sale at each comparison.
std::vector<SaleRow> newestFirst(std::vector<SaleRow> rows) {
  std::vector<std::pair<int64_t, size_t>> order;
  order.reserve(rows.size());
  for (size_t at = 0; at < rows.size(); ++at) order.emplace_back(-rows[at]->createdAt.microsecondsSinceEpoch(), at);
  if (std::is_sorted(order.begin(), order.end())) return rows;
  std::sort(order.begin(), order.end());
  std::vector<SaleRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& [time, at] : order) sorted.push_back(std::move(rows[at]));
  return sorted;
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
  merged.reserve(inputs.local.size() + (inputs.cloud ? inputs.cloud->size() : 0));
  if (inputs.cloud) {
    indexById.reserve(inputs.cloud->size());
    for (const SaleRow& sale : *inputs.cloud) {
      if (sale->storeId == inputs.shopId) place(sale);
    }
  }
  // The queue keeps one row per shop and id, so only the cloud's ids are
  // looked up: a year of local rows needs no table of its own.
  for (const SaleRow& local : inputs.local) {
    if (local->storeId != inputs.shopId) continue;
    if (inputs.keepLocal && !inputs.keepLocal(*local)) continue;
    const auto it = indexById.find(local->id);
    if (it == indexById.end()) {
      merged.push_back(local);
    } else if (!cloudCopyStands(*local, *merged[it->second], inputs)) {
      merged[it->second] = local;
    }
  }
  return newestFirst(std::move(merged));
}

}  // namespace tamberlo
