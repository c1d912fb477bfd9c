#pragma once

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"

namespace tamberlo {

// One step of a quantity-ladder promotion. The engine clamps the values
// when it applies them; the step keeps what was stored.
struct PromoLadderStep {
  double minQty = 0;      // units from which the step applies
  double percentOff = 0;  // of the counted lines' value
  double amountOff = 0;   // baht, on top of the percentage

  static PromoLadderStep fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const PromoLadderStep&) const = default;
  size_t hash() const { return hashOf(minQty, percentOff, amountOff); }
};

}  // namespace tamberlo
