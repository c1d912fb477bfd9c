#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/sale/cart_state.hpp"
#include "domain/models/sale/held_bill.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The totals of a cart worked out at the moment it is parked.
struct HeldCartTotals {
  double subtotal = 0;
  double discount = 0;
  double total = 0;
  double vat = 0;
};

// The cart frozen with its totals: lines, member, coupon and bill discount
// as they are. Delivery and the wholesale flag live outside the cart and
// are not kept.
HeldBill heldBillOf(const CartState& cart, const HeldCartTotals& totals, std::string storeId, DateTime heldAt,
                    std::string id);
// The cart a recalled bill becomes: its frozen totals until re-priced.
CartState recalledCart(const HeldBill& bill);

// The parked bills of the run, newest first, in memory only. The list keeps
// every shop's bills, but a shop sees, counts and recalls only its own: a
// bill parked before a shop switch stays with its shop.
class HeldBillsNotifier {
 public:
  // Every bill of every shop.
  const std::vector<HeldBill>& all() const { return bills_.value(); }
  std::vector<HeldBill> forStore(std::string_view storeId) const;
  size_t countFor(std::string_view storeId) const { return forStore(storeId).size(); }

  std::vector<HeldBill> add(HeldBill bill);
  // Takes the bill out of the list when it is the shop's; another shop's
  // bill, or an unknown id, gives none and stays.
  std::optional<HeldBill> take(std::string_view storeId, const std::string& id);
  // Drops the bills of demo shops other than the current one.
  std::vector<HeldBill> clearExpiredDemo(const std::string& currentDemoStoreId);

  Subscription listen(std::function<void(const std::vector<HeldBill>&)> listener) {
    return bills_.listen(std::move(listener));
  }

  static bool sameShop(std::string_view a, std::string_view b);

 private:
  StateHolder<std::vector<HeldBill>> bills_;
};

}  // namespace tamberlo
