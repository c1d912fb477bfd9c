#pragma once

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"

namespace tamberlo {

// One step of a product's quantity price list.
struct WholesaleTier {
  double minQty = 0;  // smallest quantity (units) from which the tier applies
  double price = 0;   // unit price in baht at that quantity

  static WholesaleTier fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const WholesaleTier&) const = default;
  size_t hash() const { return hashOf(minQty, price); }
};

}  // namespace tamberlo
