#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sound/thai_speech.hpp"

class QWidget;

namespace tamberlo {

class BeamBoltApi;
class DeviceMerchantQrStore;
class DevicePaymentQrStore;
class EdcChargeService;
class EdcTerminalRegistry;
class HttpClient;
class TillKeyFilter;

// What the pay sheet reaches; all outlive the sheet.
struct PaySheetServices {
  // The session, settings, members, delivery fee and catalogue it reads.
  TillSharedState& shared;
  // The bill: its cart, member and sale.
  TillController& cart;
  LocalCustomerDisplayBridge& customerDisplay;
  PosSoundService& sound;
  ThaiSpeech& speech;
  const StateHolder<bool>& isShopOwner;
  Logger& logger;
  Scheduler& scheduler;
  DevicePaymentQrStore& paymentQrs;
  DeviceMerchantQrStore& merchantQrs;
  EdcChargeService& edcCharges;
  EdcTerminalRegistry& edcTerminals;
  BeamBoltApi& beamBolt;
  // The application's one key filter.
  TillKeyFilter& keys;
  // Product thumbnails; none shows the placeholder.
  HttpClient* images = nullptr;
  // Opens the back office's payment settings over `context`; done once closed.
  std::function<Future<void>(QWidget* context)> openPaymentSettings;
  // The member picker, taking a phone typed on the customer display; none
  // answers none at once.
  std::function<Future<std::optional<Member>>(QWidget* context)> memberPicker;
  // The shop's public member sign-up link; throws for a shop kept on this
  // device only.
  std::function<std::string(std::string storeId)> memberJoinUrl;
  // Shows the sign-up QR over `context`; done once it is closed.
  std::function<Future<void>(QWidget* context, std::string link)> memberJoinQr;
  // Sends a member card to the slip printer; fails with a Thai StateError.
  std::function<Future<void>(const Member& member, const ShopSettings& settings)> printMemberCard;
};

}  // namespace tamberlo
