/*
 * Builds the shop's settings stores and joins them to one hydration object. The stores are made
 * from the same preferences and cloud services, then handed to the hydration along with callbacks
 * into the hub and the session persistence. At start-up a restored session goes through
 * hydrateShopSettings into that object.
 */
#include "app/shop_settings_composition.hpp"

namespace tamberlo {

// The later members take the earlier ones: protector_ goes into tokens_, tokens_ into profiles_,
// and the stores into hydration_. The callbacks hold hub and sessions by reference, so both must
// outlive this object. The staff store and the customer display bridge are asked of the hub only
// when a callback runs.
ShopSettingsComposition::ShopSettingsComposition(Preferences& preferences, CloudSyncServices cloud,
                                                 const AppSupportDirectory& appSupport,
                                                 const DeviceSettingsScope& deviceScope, ShopServicesComposition& hub,
                                                 SessionPersistence& sessions, std::function<ShopAuthStore*()> accounts)
    : protector_(appSupport),
      tokens_(preferences, cloud.fence, protector_, cloud.logger),
      profiles_(preferences, cloud, tokens_),
      printers_(preferences, cloud.fence, deviceScope, cloud.logger),
      stations_(preferences, cloud),
      delivery_(preferences, cloud),
      hydration_({.session = hub.sessionProvider,
                  .settings = hub.shopSettingsProvider,
                  .isShopOwner = [&hub] { return hub.isShopOwnerProvider().value(); },
                  .customerDisplay = [&hub] { return &hub.customerDisplayBridgeProvider(); }},
                 {.profiles = profiles_,
                  .printers = printers_,
                  .stations = stations_,
                  .delivery = delivery_,
                  .staff = [&hub] { return &hub.staffStoreProvider(); },
                  .accounts = std::move(accounts),
                  .saveSession = [&sessions](StoreSession session) { return sessions.saveShop(std::move(session)); },
                  .logger = cloud.logger}) {}

// Drops the hydrated ShopSettings, so the caller learns when the step ended but not what was
// loaded.
Future<void> ShopSettingsComposition::hydrateShopSettings(const StoreSession& session) {
  return hydration_.hydrateShopSettings(session).then([](const ShopSettings&) {});
}

}  // namespace tamberlo
