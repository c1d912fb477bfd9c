#pragma once

#include <string>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A cart parked at the till to be recalled later. It lives in memory only.
struct HeldBill {
  std::string id;  // a random version-4 UUID
  std::string storeId;
  DateTime heldAt;  // local time of parking
  CartState cart;   // re-priced, totalsDirty false

  bool operator==(const HeldBill&) const = default;
  size_t hash() const { return hashOf(id, storeId, heldAt, cart); }
};

}  // namespace tamberlo
