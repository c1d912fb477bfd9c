// What the till's cart shows on the customer display.
#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

bool TillController::displayShowsCart() const {
  // Any other mode belongs to a screen that owns the display right now.
  const CustomerDisplayMode mode = hub_.customerDisplayBridgeProvider().current().mode;
  return mode == CustomerDisplayMode::cart || mode == CustomerDisplayMode::idle;
}

void TillController::pushLeanBridge(bool force) {
  if (!force && !displayShowsCart()) return;
  // Never below 0 on the customer's side, as on the till's own screen.
  const double total = std::max(0.0, state_.subtotalHint - state_.cartDiscount);
  hub_.customerDisplayBridgeProvider().pushLean(cd(cartSnapshot(total), total));
}

void TillController::pushIdle() {
  hub_.customerDisplayBridgeProvider().pushLean(
      cd(CustomerDisplaySnapshot{.mode = CustomerDisplayMode::idle, .totalHint = 0}, 0));
}

CustomerDisplaySnapshot TillController::cartSnapshot(double total) const {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::cart, .totalHint = total};
  snapshot.lines.reserve(state_.lines.size());
  for (const auto& line : state_.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  snapshot.memberName = state_.memberName;
  snapshot.memberPhone = state_.memberPhone;
  snapshot.memberPoints = cdMemberPoints();
  return snapshot;
}

CustomerDisplaySnapshot TillController::cd(CustomerDisplaySnapshot snapshot, double total,
                                           std::optional<double> vat) const {
  const ShopSettings& settings = hub_.shopSettingsProvider.value();
  const auto& session = hub_.sessionProvider.value();
  const std::string name = snapshot.shopName.value_or(settings.shopName);
  snapshot.shopName = resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, name);
  // A counter-service fee carries its own VAT, which the display cannot
  // work out of the total.
  if (!vat && state_.hasShopService()) vat = vatForSale(settings, state_.cartDiscount);
  return snapshot.withShopMoney(settings, total, vat);
}

std::optional<int64_t> TillController::cdMemberPoints() const {
  const bool blankName = !state_.memberName || isBlank(*state_.memberName);
  const bool blankPhone = !state_.memberPhone || isBlank(*state_.memberPhone);
  if (!state_.memberId && blankName && blankPhone) return std::nullopt;
  if (state_.memberPoints) return state_.memberPoints;
  if (state_.memberId) {
    for (const auto& member : hub_.membersProvider.value()) {
      if (member.id == *state_.memberId) return member.points;
    }
  }
  return 0;
}

}  // namespace tamberlo
