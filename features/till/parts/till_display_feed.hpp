#pragma once

#include <functional>

#include "domain/models/shop/shop_settings.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

class LocalCustomerDisplayBridge;
class TillController;

// The customer display as the till's screens drive it: the bridge, the cart
// it goes back to between screens, and the settings its money follows. The
// bridge is read at the first push, so the display starts with its first use.
struct TillDisplayFeed {
  std::function<LocalCustomerDisplayBridge&()> bridge;
  TillController& cart;
  StateHolder<ShopSettings>& settings;
};

}  // namespace tamberlo
