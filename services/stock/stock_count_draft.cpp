/*
 * Keeps the lines in a vector for their order and a map from product id to position for lookup;
 * every change must keep the two in step.
 */
#include "services/stock/stock_count_draft.hpp"

namespace tamberlo {

const StockCountDraftLine* StockCountDraft::find(std::string_view productId) const {
  auto found = index_.find(std::string(productId));
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

void StockCountDraft::set(const std::string& productId, StockCountDraftLine line) {
  auto found = index_.find(productId);
  if (found != index_.end()) {
    entries_[found->second].second = std::move(line);
    return;
  }
  index_.emplace(productId, entries_.size());
  entries_.emplace_back(productId, std::move(line));
}

void StockCountDraft::erase(std::string_view productId) {
  auto found = index_.find(std::string(productId));
  if (found == index_.end()) return;
  const size_t at = found->second;
  index_.erase(found);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Later entries have moved down one: after position 1 of three goes, the id at 2 must point to
  // 1, or lookups miss their line.
  for (auto& [id, position] : index_) {
    if (position > at) --position;
  }
}

}  // namespace tamberlo
