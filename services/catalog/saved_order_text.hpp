#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

// A shelf key's product ids, in the order the keys were first saved.
using ShelfOrders = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Everything the order stores read or save is cleaned alike. Ids: nulls
// dropped, the rest as trimmed text, blanks and repeats dropped.
std::vector<std::string> cleanOrderIds(const nlohmann::ordered_json& ids);
// FormatError "ลำดับสินค้าไม่ถูกต้อง" for anything but an object of lists
// under non-blank keys.
ShelfOrders cleanShelfOrders(const nlohmann::ordered_json& orders);
nlohmann::ordered_json shelfOrdersJson(const ShelfOrders& orders);

// Revisions are only compared: the time in microseconds and a number that
// rises with each use, so two saves in one microsecond still differ.
class OrderRevisions {
 public:
  explicit OrderRevisions(const Clock& clock) : clock_(clock) {}
  std::string next() {
    return std::to_string(clock_.now().microsecondsSinceEpoch()) + "-" + std::to_string(++sequence_);
  }

 private:
  const Clock& clock_;
  uint64_t sequence_ = 0;
};

}  // namespace tamberlo
