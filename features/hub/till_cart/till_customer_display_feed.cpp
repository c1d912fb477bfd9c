/*
 * Builds the customer's view of the cart and pushes it to the display through the bridge.
 * cartSnapshot copies the lines and the member, cd adds the shop name and the money figures, and
 * pushLean sends the result. The cart and the shared state are held by reference, so both must
 * outlive the feed. A cart push is dropped while another screen owns the display, unless it is
 * forced; the idle push makes no such check.
 */
#include "features/hub/till_cart/till_customer_display_feed.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "services/sale/cart_vat.hpp"

namespace tamberlo {

bool TillCustomerDisplayFeed::displayShowsCart() const {
  // Any other mode belongs to a screen that owns the display right now.
  const CustomerDisplayMode mode = bridge_().current().mode;
  return mode == CustomerDisplayMode::cart || mode == CustomerDisplayMode::idle;
}

void TillCustomerDisplayFeed::pushLeanBridge(bool force) {
  if (!force && !displayShowsCart()) return;
  // Never below 0 on the customer's side, as on the till's own screen.
  const double total = std::max(0.0, cart_.subtotalHint - cart_.cartDiscount);
  bridge_().pushLean(cd(cartSnapshot(total), total));
}

void TillCustomerDisplayFeed::pushIdle() {
  bridge_().pushLean(cd(CustomerDisplaySnapshot{.mode = CustomerDisplayMode::idle, .totalHint = 0}, 0));
}

CustomerDisplaySnapshot TillCustomerDisplayFeed::cartSnapshot(double total) const {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::cart, .totalHint = total};
  snapshot.lines.reserve(cart_.lines.size());
  for (const auto& line : cart_.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  snapshot.memberName = cart_.memberName;
  snapshot.memberPhone = cart_.memberPhone;
  snapshot.memberPoints = cdMemberPoints();
  return snapshot;
}

CustomerDisplaySnapshot TillCustomerDisplayFeed::cd(CustomerDisplaySnapshot snapshot, double total,
                                                    std::optional<double> vat) const {
  const ShopSettings& settings = shared_.shopSettingsProvider.value();
  const auto& session = shared_.sessionProvider.value();
  // A shop name already in the snapshot wins over the one in the settings. The session's store
  // name is handed over separately, or as none when nobody is signed in.
  const std::string name = snapshot.shopName.value_or(settings.shopName);
  snapshot.shopName = resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, name);
  // A counter-service fee carries its own VAT, which the display cannot
  // work out of the total.
  if (!vat && cart_.hasShopService()) vat = cartVatForSale(cart_.lines, settings, cart_.cartDiscount);
  return snapshot.withShopMoney(settings, total, vat);
}

// None means the cart has no member: no id, and both name and phone missing or blank. Otherwise
// the cart's own points come first, then those of the listed member with the same id, then 0, as
// for a name typed without an id.
std::optional<int64_t> TillCustomerDisplayFeed::cdMemberPoints() const {
  const bool blankName = !cart_.memberName || isBlank(*cart_.memberName);
  const bool blankPhone = !cart_.memberPhone || isBlank(*cart_.memberPhone);
  if (!cart_.memberId && blankName && blankPhone) return std::nullopt;
  if (cart_.memberPoints) return cart_.memberPoints;
  if (cart_.memberId) {
    for (const auto& member : shared_.membersProvider.value()) {
      if (member.id == *cart_.memberId) return member.points;
    }
  }
  return 0;
}

}  // namespace tamberlo
