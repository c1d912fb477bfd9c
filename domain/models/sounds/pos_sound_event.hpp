#pragma once

#include <string_view>

namespace tamberlo {

// The till's sound events, in the order the settings page lists them.
enum class PosSoundEvent {
  qtyUp,
  qtyDown,
  removeLine,
  clearCart,
  forgotSave,
  saveOk,
  paymentOk,
  scanMiss,
  holdBill,
  changeDue,
  exactPay,
  recallBill,
  openDrawer,
  voidSale,
  memberPick,
};

inline constexpr PosSoundEvent kPosSoundEvents[] = {
    PosSoundEvent::qtyUp,      PosSoundEvent::qtyDown,   PosSoundEvent::removeLine, PosSoundEvent::clearCart,
    PosSoundEvent::forgotSave, PosSoundEvent::saveOk,    PosSoundEvent::paymentOk,  PosSoundEvent::scanMiss,
    PosSoundEvent::holdBill,   PosSoundEvent::changeDue, PosSoundEvent::exactPay,   PosSoundEvent::recallBill,
    PosSoundEvent::openDrawer, PosSoundEvent::voidSale,  PosSoundEvent::memberPick,
};

// The event's name, which is also the JSON key of its settings.
const char* toName(PosSoundEvent event);
// The clip id an event plays until the shop picks another.
const char* defaultClipId(PosSoundEvent event);

}  // namespace tamberlo
