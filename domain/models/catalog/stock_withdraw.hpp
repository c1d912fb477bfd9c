#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

enum class StockWithdrawReason { storeUse, sample, damage, giveaway, other };

const char* toName(StockWithdrawReason reason);
// The label the withdrawal pages and reports show.
const char* thaiLabel(StockWithdrawReason reason);

// One product taken out of stock.
struct StockWithdrawLine {
  std::string productId;
  // Its name at the time.
  std::string productName;
  double qty = 0;
  std::string unit = "ชิ้น";
  double unitCost = 0;

  static StockWithdrawLine fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const StockWithdrawLine&) const = default;
  std::size_t hash() const;
};

// Goods taken out of stock for a reason other than a sale.
struct StockWithdraw {
  std::string id;
  std::string storeId;
  DateTime createdAt;
  std::vector<StockWithdrawLine> lines;
  StockWithdrawReason reason = StockWithdrawReason::storeUse;
  std::string note;
  // Who withdrew.
  std::string actor;

  // A missing id gets a fresh UUID; a bad date gives the clock's now.
  static StockWithdraw fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  double totalQty() const;
  // Sum of unit cost × quantity, not rounded.
  double totalCost() const;

  bool operator==(const StockWithdraw&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo
