/*
 * Turns a stored ladder step into a struct and back. Both directions use the same three keys, so a
 * key renamed in one must be renamed in the other.
 */
#include "domain/models/promotions/promo_ladder_step.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

using json::Json;

PromoLadderStep PromoLadderStep::fromJson(const Json& json) {
  return {.minQty = json::readDouble(json, "minQty"),
          .percentOff = json::readDouble(json, "percentOff"),
          .amountOff = json::readDouble(json, "amountOff")};
}

Json PromoLadderStep::toJson() const {
  Json out;
  out["minQty"] = json::number(minQty);
  out["percentOff"] = json::number(percentOff);
  out["amountOff"] = json::number(amountOff);
  return out;
}

}  // namespace tamberlo
