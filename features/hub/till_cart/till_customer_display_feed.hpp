#pragma once

#include <cstdint>
#include <optional>

#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

class TillController;

// What the till's cart shows on the customer display, while the display
// shows the cart.
class TillCustomerDisplayFeed {
 public:
  explicit TillCustomerDisplayFeed(TillController& till) : till_(till) {}

  void pushLeanBridge(bool force = false);
  void pushIdle();
  bool displayShowsCart() const;
  CustomerDisplaySnapshot cartSnapshot(double total) const;
  CustomerDisplaySnapshot cd(CustomerDisplaySnapshot snapshot, double total,
                             std::optional<double> vat = std::nullopt) const;

 private:
  std::optional<int64_t> cdMemberPoints() const;

  TillController& till_;
};

}  // namespace tamberlo
