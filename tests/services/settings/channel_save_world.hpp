#pragma once

#include <optional>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "tests/support/open_fence.hpp"

namespace tamberlo::testing {

// A PromptPay QR a channel keeps on the device.
inline constexpr const char* kKeptQrPayload =
    "00020101021229370016A000000677010111011300668976543215303764540550.005802TH6304CA13";

// What a payment channel's save works over: this device's QR stores, the
// signed-in session and the shop's settings.
struct ChannelSaveWorld {
  MemoryPreferences preferences;
  OpenFence open;
  MemoryLogger logger;
  DevicePaymentQrStore pictures{preferences, open.fence, logger};
  DeviceMerchantQrStore merchantQrs{preferences, open.fence, pictures};
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<ShopSettings> settings;
};

}  // namespace tamberlo::testing
