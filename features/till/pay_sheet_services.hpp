#pragma once

#include <functional>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

class QWidget;

namespace tamberlo {

class BeamBoltApi;
class DeviceMerchantQrStore;
class DevicePaymentQrStore;
class EdcChargeService;
class EdcTerminalRegistry;
class HttpClient;
class TillProviders;

// What the pay sheet reaches beyond the till's hub; all outlive the sheet.
struct PaySheetServices {
  TillProviders& hub;
  Scheduler& scheduler;
  DevicePaymentQrStore& paymentQrs;
  DeviceMerchantQrStore& merchantQrs;
  EdcChargeService& edcCharges;
  EdcTerminalRegistry& edcTerminals;
  BeamBoltApi& beamBolt;
  // Product thumbnails; none shows the placeholder.
  HttpClient* images = nullptr;
  // Opens the back office's payment settings over `context`; done once closed.
  std::function<Future<void>(QWidget* context)> openPaymentSettings;
};

}  // namespace tamberlo
