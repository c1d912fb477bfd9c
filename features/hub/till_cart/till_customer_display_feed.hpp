#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "domain/models/sale/cart_state.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/bridge/customer_display_snapshot.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"

namespace tamberlo {

// What the till's cart shows on the customer display, while the display
// shows the cart.
class TillCustomerDisplayFeed {
 public:
  // The cart is read as it stands at each push.
  TillCustomerDisplayFeed(const CartState& cart, const TillSharedState& shared,
                          std::function<LocalCustomerDisplayBridge&()> bridge)
      : cart_(cart), shared_(shared), bridge_(std::move(bridge)) {}

  void pushLeanBridge(bool force = false);
  void pushIdle();
  bool displayShowsCart() const;
  CustomerDisplaySnapshot cartSnapshot(double total) const;
  CustomerDisplaySnapshot cd(CustomerDisplaySnapshot snapshot, double total,
                             std::optional<double> vat = std::nullopt) const;

 private:
  std::optional<int64_t> cdMemberPoints() const;

  const CartState& cart_;
  const TillSharedState& shared_;
  std::function<LocalCustomerDisplayBridge&()> bridge_;
};

}  // namespace tamberlo
