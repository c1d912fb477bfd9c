#pragma once

#include <functional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class BeamBoltApi;
class DeviceMerchantQrStore;
class DevicePaymentQrStore;
class EdcSettingsStore;
class ImagePicker;
class ProductImageCodec;
class TillProviders;

// What the payment settings pages reach beyond the hub; all outlive them.
struct PaymentSettingsServices {
  TillProviders& hub;
  Scheduler& scheduler;
  const Clock& clock;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  EdcSettingsStore& edcSettings;
  BeamBoltApi& beamBolt;
  DeviceMerchantQrStore& merchantQrs;
  DevicePaymentQrStore& paymentQrs;
  ImagePicker& imagePicker;
  ProductImageCodec& imageCodec;
  // The provider's merchant sign-up page, copied by the onboarding panel.
  std::string beamSignUpUrl;
  // Puts text on the clipboard.
  std::function<void(const std::string&)> copyText;
  // The page's way back.
  std::function<void()> back;
};

}  // namespace tamberlo
