#pragma once

#include "domain/models/sale/cart_state.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/till/tools/till_calculator_state.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

// What the customer display shows while the till calculator is open: the
// number on the display and the expression line as the message.
CustomerDisplaySnapshot tillCalculatorSnapshot(const TillCalculatorState& state, const ShopSettings& settings);

// What the customer display goes back to when the calculator closes: the
// idle view for an empty cart, else the cart at the total every other view
// shows.
CustomerDisplaySnapshot tillCalculatorRestoreSnapshot(const CartState& cart, const ShopSettings& settings);

}  // namespace tamberlo
