#include "features/hub/till_cart/till_customer_display_feed.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

bool TillCustomerDisplayFeed::displayShowsCart() const {
  // Any other mode belongs to a screen that owns the display right now.
  const CustomerDisplayMode mode = till_.hub_.customerDisplayBridgeProvider().current().mode;
  return mode == CustomerDisplayMode::cart || mode == CustomerDisplayMode::idle;
}

void TillCustomerDisplayFeed::pushLeanBridge(bool force) {
  if (!force && !displayShowsCart()) return;
  // Never below 0 on the customer's side, as on the till's own screen.
  const double total = std::max(0.0, till_.state_.subtotalHint - till_.state_.cartDiscount);
  till_.hub_.customerDisplayBridgeProvider().pushLean(cd(cartSnapshot(total), total));
}

void TillCustomerDisplayFeed::pushIdle() {
  till_.hub_.customerDisplayBridgeProvider().pushLean(
      cd(CustomerDisplaySnapshot{.mode = CustomerDisplayMode::idle, .totalHint = 0}, 0));
}

CustomerDisplaySnapshot TillCustomerDisplayFeed::cartSnapshot(double total) const {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::cart, .totalHint = total};
  snapshot.lines.reserve(till_.state_.lines.size());
  for (const auto& line : till_.state_.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  snapshot.memberName = till_.state_.memberName;
  snapshot.memberPhone = till_.state_.memberPhone;
  snapshot.memberPoints = cdMemberPoints();
  return snapshot;
}

CustomerDisplaySnapshot TillCustomerDisplayFeed::cd(CustomerDisplaySnapshot snapshot, double total,
                                                    std::optional<double> vat) const {
  const ShopSettings& settings = till_.hub_.shopSettingsProvider.value();
  const auto& session = till_.hub_.sessionProvider.value();
  const std::string name = snapshot.shopName.value_or(settings.shopName);
  snapshot.shopName = resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, name);
  // A counter-service fee carries its own VAT, which the display cannot
  // work out of the total.
  if (!vat && till_.state_.hasShopService()) vat = till_.vatForSale(settings, till_.state_.cartDiscount);
  return snapshot.withShopMoney(settings, total, vat);
}

std::optional<int64_t> TillCustomerDisplayFeed::cdMemberPoints() const {
  const bool blankName = !till_.state_.memberName || isBlank(*till_.state_.memberName);
  const bool blankPhone = !till_.state_.memberPhone || isBlank(*till_.state_.memberPhone);
  if (!till_.state_.memberId && blankName && blankPhone) return std::nullopt;
  if (till_.state_.memberPoints) return till_.state_.memberPoints;
  if (till_.state_.memberId) {
    for (const auto& member : till_.hub_.membersProvider.value()) {
      if (member.id == *till_.state_.memberId) return member.points;
    }
  }
  return 0;
}

}  // namespace tamberlo
