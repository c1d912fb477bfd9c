#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/stock/stock_count_draft_line.hpp"

namespace tamberlo {

// A stock count in progress: lines by product id, in the order they were
// first entered. Replacing a line keeps its place; a line removed and
// entered again goes last.
class StockCountDraft {
 public:
  using Entry = std::pair<std::string, StockCountDraftLine>;

  const StockCountDraftLine* find(std::string_view productId) const;
  void set(const std::string& productId, StockCountDraftLine line);
  void erase(std::string_view productId);

  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  bool operator==(const StockCountDraft& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace tamberlo
