#pragma once

#include "features/customer_display/payment_qr_lookup.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class AssetBundle;
class LocalCustomerDisplayBridge;

// What the display's stateful parts run on besides the snapshot and the
// settings: timers, the local time, the shipped pictures, this device's
// payment QR pictures, the platform's reduced-motion setting and the bridge
// the customer's answers go back through.
struct CustomerDisplayServices {
  Scheduler& scheduler;
  const Clock& clock;
  const AssetBundle& assets;
  PaymentQrLookup paymentQrs;
  StateHolder<bool>& reducedMotion;
  // The page's own bridge, set by the page; none writes no answer.
  LocalCustomerDisplayBridge* bridge = nullptr;
};

}  // namespace tamberlo
