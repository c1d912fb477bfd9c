#pragma once

#include "features/customer_display/payment_qr_lookup.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class AssetBundle;

// What the display's stateful parts run on besides the snapshot and the
// settings: timers, the local time, the shipped pictures, this device's
// payment QR pictures and the platform's reduced-motion setting.
struct CustomerDisplayServices {
  Scheduler& scheduler;
  const Clock& clock;
  const AssetBundle& assets;
  PaymentQrLookup paymentQrs;
  StateHolder<bool>& reducedMotion;
};

}  // namespace tamberlo
