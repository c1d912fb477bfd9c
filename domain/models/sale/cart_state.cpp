/*
 * Derives new carts from old ones and computes the figures screens need from the lines. A change
 * goes through copyWith, which leaves the original untouched. Totals come in two forms: a
 * re-priced total stored in the cart, and a quick estimate used while totalsDirty is set. copyWith
 * does not set that flag itself, so a caller that changes lines or discount has to patch it along
 * with subtotalHint.
 */
#include "domain/models/sale/cart_state.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "domain/models/common/patch.hpp"

namespace tamberlo {
namespace {

constexpr double kEpsilon = 1e-9;

auto equalityFields(const CartState& c) {
  return std::tie(c.lines, c.memberId, c.memberName, c.memberPhone, c.memberPoints, c.cartDiscount, c.couponCode,
                  c.subtotalHint, c.coalescedTotal, c.totalsDirty);
}

}  // namespace

const CartState& CartState::initial() {
  // Built on first use and alive until the program ends, so callers may hold the reference.
  static const CartState empty{};
  return empty;
}

CartState CartState::copyWith(const Patch& patch) const {
  CartState next = *this;
  applyPatch(next.lines, patch.lines);
  applyPatch(next.memberId, patch.memberId);
  applyPatch(next.memberPhone, patch.memberPhone);
  applyPatch(next.memberName, patch.memberName);
  applyPatch(next.memberPoints, patch.memberPoints);
  applyPatch(next.cartDiscount, patch.cartDiscount);
  applyPatch(next.couponCode, patch.couponCode);
  applyPatch(next.subtotalHint, patch.subtotalHint);
  applyPatch(next.coalescedSubtotal, patch.coalescedSubtotal);
  applyPatch(next.coalescedDiscount, patch.coalescedDiscount);
  applyPatch(next.coalescedTotal, patch.coalescedTotal);
  applyPatch(next.vatAmount, patch.vatAmount);
  applyPatch(next.totalsDirty, patch.totalsDirty);
  // Clearing comes after the patches so that it wins over member values given in the same patch.
  if (patch.clearMember) {
    next.memberId.reset();
    next.memberPhone.reset();
    next.memberName.reset();
    next.memberPoints.reset();
  }
  if (patch.clearCoupon) next.couponCode.reset();
  return next;
}

int64_t CartState::itemCount() const {
  int64_t count = 0;
  // Rounding is done per line, not on the sum: 2.5 counts as 3, and two lines of 0.4 count as 0
  // together.
  for (const auto& line : lines) count += std::llround(line.qty);
  return count;
}

double CartState::goodsSubtotal() const {
  double sum = 0;
  for (const auto& line : lines) {
    if (!line.isShopService()) sum += line.lineAmount();
  }
  return sum;
}

double CartState::shopServiceTotal() const {
  double sum = 0;
  for (const auto& line : lines) {
    if (line.isShopService()) sum += line.lineAmount();
  }
  return sum;
}

// The tolerance keeps tiny floating-point remainders from counting as service money.
bool CartState::hasShopService() const { return shopServiceTotal() > kEpsilon; }

// Judged by money and not by the kinds of line: a goods line worth 0 beside a 500 baht transfer
// still makes the cart service-only.
bool CartState::isServiceOnly() const { return !lines.empty() && goodsSubtotal() <= kEpsilon && hasShopService(); }

double CartState::displayTotal() const {
  if (!totalsDirty) return coalescedTotal;
  // With a hint of 120 and a discount of 150 this shows 0, not −30. Promotions are not in the
  // estimate.
  return std::max(0.0, subtotalHint - cartDiscount);
}

bool CartState::operator==(const CartState& other) const { return equalityFields(*this) == equalityFields(other); }

size_t CartState::hash() const {
  return std::apply([](const auto&... field) { return hashOf(field...); }, equalityFields(*this));
}

}  // namespace tamberlo
