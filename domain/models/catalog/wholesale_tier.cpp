/*
 * Converts one price tier from and to a two-key JSON object; a minQty or price that is present but
 * not a number throws JsonTypeError.
 */
#include "domain/models/catalog/wholesale_tier.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

WholesaleTier WholesaleTier::fromJson(const nlohmann::ordered_json& json) {
  return {.minQty = json::readDouble(json, "minQty"), .price = json::readDouble(json, "price")};
}

nlohmann::ordered_json WholesaleTier::toJson() const {
  return {{"minQty", json::number(minQty)}, {"price", json::number(price)}};
}

}  // namespace tamberlo
