#pragma once

#include <functional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/edc_settings_save_service.hpp"
#include "services/settings/payment_channel_save_service.hpp"

namespace tamberlo {

class BeamBoltApi;
class DeviceMerchantQrStore;
class DevicePaymentQrStore;
class EdcSettingsStore;
class ImagePicker;
class ProductImageCodec;

// What the payment settings pages reach; all outlive them.
struct PaymentSettingsServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  SettingChecks checks;
  Scheduler& scheduler;
  const Clock& clock;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  EdcSettingsStore& edcSettings;
  BeamBoltApi& beamBolt;
  DeviceMerchantQrStore& merchantQrs;
  DevicePaymentQrStore& paymentQrs;
  ImagePicker& imagePicker;
  ProductImageCodec& imageCodec;
  PaymentChannelSaveService channelSave;
  EdcSettingsSaveService edcSave;
  // The provider's merchant sign-up page, copied by the onboarding panel.
  std::string beamSignUpUrl;
  // Puts text on the clipboard.
  std::function<void(const std::string&)> copyText;
  // The page's way back.
  std::function<void()> back;
};

}  // namespace tamberlo
