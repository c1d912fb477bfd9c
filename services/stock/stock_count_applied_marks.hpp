#pragma once

#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "services/stock/stock_count_draft_line.hpp"

namespace tamberlo {

// The count lines a save has applied: per product, the time of the latest
// applied line. A line no newer than its product's mark was applied already
// and must never be applied again, on any device.
class StockCountAppliedMarks {
 public:
  bool covers(const StockCountDraftLine& line) const;
  // Keeps the later of the two times.
  void add(const std::string& productId, const DateTime& at);
  void addAll(const StockCountAppliedMarks& other);
  // Whether `other` lacks a mark of this or holds an older one.
  bool hasMarksMissingFrom(const StockCountAppliedMarks& other) const;

  const DateTime* find(const std::string& productId) const;
  bool empty() const { return marks_.empty(); }
  size_t size() const { return marks_.size(); }

  // Product id → ISO time of the line.
  nlohmann::ordered_json toJson() const;
  // Entries that are no text or no time are skipped.
  static StockCountAppliedMarks fromJson(const nlohmann::ordered_json& json);

  bool operator==(const StockCountAppliedMarks&) const = default;

 private:
  std::unordered_map<std::string, DateTime> marks_;
};

}  // namespace tamberlo
