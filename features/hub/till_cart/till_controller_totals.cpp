// The deferred re-pricing of the till's cart: promotions, total and VAT.
#include <algorithm>

#include "features/hub/till_cart/till_controller.hpp"
#include "services/sale/cart_vat.hpp"

namespace tamberlo {

void TillController::cancelCoalesce() {
  coalesceTimer_.cancel();
  coalesceTimer_ = TimerHandle();
}

// Each call drops the pending timer and starts a new one, so a run of calls closer together than
// kCoalesceDebounce leads to one firing, timed from the last call.
void TillController::scheduleCoalesce() {
  cancelCoalesce();
  coalesceTimer_ = scheduler_.after(kCoalesceDebounce, [this, alive = alive_] {
    // The shared flag is tested before `this` is touched, here and again in the queued job,
    // because the controller may be gone by either moment.
    if (!*alive) return;
    // Only queued: the job runs once the till is no longer busy.
    reach_.tillScheduler().scheduleBackground(
        [this, alive] {
          if (*alive) runCoalesceJob();
          return Future<void>::done();
        },
        std::chrono::milliseconds(0), kCoalesceJob);
  });
}

void TillController::runCoalesceJob() {
  // Totals go first: the snapshot below is built from state_.coalescedTotal, which would otherwise
  // still be the old figure.
  writeTotals();
  if (display_.displayShowsCart()) {
    CustomerDisplaySnapshot snapshot = display_.cartSnapshot(state_.coalescedTotal);
    snapshot.promoTotal = state_.coalescedTotal;
    reach_.display().pushLean(display_.cd(std::move(snapshot), state_.coalescedTotal));
  }
}

// Payment does not wait for the debounce: the timer is dropped and the totals are worked out at
// once.
void TillController::prepareForPayment() {
  cancelCoalesce();
  writeTotals();
}

void TillController::setPaymentOpen(bool open) { reach_.priority().setPaymentOpen(open); }

void TillController::writeTotals() {
  const CartTotals totals = coalesceNow();
  // VAT uses the same discount as the total, so the values replaced together below agree.
  const double vat = vatForSale(shared_.shopSettingsProvider.value(), totals.discount);
  replaceState(state_.copyWith({.coalescedSubtotal = totals.subtotal,
                                .coalescedDiscount = totals.discount,
                                .coalescedTotal = totals.total,
                                .vatAmount = vat,
                                .totalsDirty = false}));
}

// Lines of 2 x 50 and 1 x 30 give a subtotal of 130; a cart discount of 100 plus a promotion of 50
// gives a discount of 150 and a total of 0, not -20.
CartTotals TillController::coalesceNow() {
  double subtotal = 0;
  for (const auto& line : state_.lines) subtotal += line.unitPrice * line.qty;
  PromoEvalResult promo = promoEngine_.evaluate(state_.lines, reach_.promotions());
  // A coupon or hand-set bill discount is not clamped; the total is.
  const double discount = state_.cartDiscount + promo.discount;
  shared_.promoGiftHintsProvider.set(std::move(promo.notes));
  return {.subtotal = subtotal, .discount = discount, .total = std::max(0.0, subtotal - discount)};
}

double TillController::vatForSale(const ShopSettings& settings, double discount) const {
  return cartVatForSale(state_.lines, settings, discount);
}

}  // namespace tamberlo
