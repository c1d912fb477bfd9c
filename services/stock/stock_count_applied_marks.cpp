/*
 * Keeps one time per product id, which can only move later because single marks, joined sets and
 * JSON reads all pass through the same add step. The draft store filters lines by these times and
 * compares two sets to decide whether the cloud needs a push.
 */
#include "services/stock/stock_count_applied_marks.hpp"

namespace tamberlo {

bool StockCountAppliedMarks::covers(const StockCountDraftLine& line) const {
  const DateTime* mark = find(line.productId);
  // A mark of 10:00 covers a line of 10:00 but not one of 10:01, so a recount entered later stays.
  return mark != nullptr && !line.at.isAfter(*mark);
}

void StockCountAppliedMarks::add(const std::string& productId, const DateTime& at) {
  const auto [it, inserted] = marks_.try_emplace(productId, at);
  if (!inserted && at.isAfter(it->second)) it->second = at;
}

void StockCountAppliedMarks::addAll(const StockCountAppliedMarks& other) {
  for (const auto& [productId, at] : other.marks_) add(productId, at);
}

// One-way: marks that only the other set holds do not count.
bool StockCountAppliedMarks::hasMarksMissingFrom(const StockCountAppliedMarks& other) const {
  for (const auto& [productId, at] : marks_) {
    const DateTime* there = other.find(productId);
    if (there == nullptr || at.isAfter(*there)) return true;
  }
  return false;
}

const DateTime* StockCountAppliedMarks::find(const std::string& productId) const {
  const auto it = marks_.find(productId);
  return it == marks_.end() ? nullptr : &it->second;
}

nlohmann::ordered_json StockCountAppliedMarks::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [productId, at] : marks_) json[productId] = at.toIso8601String();
  return json;
}

StockCountAppliedMarks StockCountAppliedMarks::fromJson(const nlohmann::ordered_json& json) {
  StockCountAppliedMarks marks;
  // Null or an array gives no marks instead of an error.
  if (!json.is_object()) return marks;
  for (const auto& [productId, value] : json.items()) {
    if (productId.empty() || !value.is_string()) continue;
    if (const std::optional<DateTime> at = DateTime::tryParse(value.get<std::string>())) marks.add(productId, *at);
  }
  return marks;
}

}  // namespace tamberlo
