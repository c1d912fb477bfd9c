#pragma once

#include <string_view>

namespace tamberlo {

enum class PromoType {
  percentOff,
  amountOff,
  freeGift,
  billSpendGift,
  timeCategory,
  bundleSet,
  qtyLadderBill,
};

const char* toName(PromoType type);
// Exact names only; anything else is percentOff.
PromoType promoTypeFromName(std::string_view name);
// The kind's Thai display name, also the name of a rule stored without one.
const char* label(PromoType type);

}  // namespace tamberlo
