/*
 * Parks the priced cart as a HeldBill and later brings one back, followed by a display push and a
 * queued pricing.
 */
#include "features/hub/held_bills.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {

HeldBill TillController::holdBill() {
  const CartTotals totals = coalesceNow();
  const double vat = vatForSale(hub_.shopSettingsProvider.value(), totals.discount);
  // The till is reachable only with a session.
  const std::optional<StoreSession>& session = hub_.sessionProvider.value();
  // The bill must be built before clearCart() resets state_. The clearing is silent, so only the
  // hold sound is heard, and the display goes idle.
  HeldBill bill = heldBillOf(state_, {totals.subtotal, totals.discount, totals.total, vat},
                             session ? session->storeId : std::string(), clock_.now(), newUuidV4());
  beep(PosSoundEvent::holdBill);
  clearCart({.playSound = false, .withGrace = false});
  return bill;
}

void TillController::restoreHeld(const HeldBill& bill) {
  replaceState(recalledCart(bill));
  beep(PosSoundEvent::recallBill);
  pushLeanBridge();
  scheduleCoalesce();
}

}  // namespace tamberlo
