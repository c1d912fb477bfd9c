/*
 * Owns the device's settings stores, the secret protector and the hydration that works over them,
 * and lends them out by reference. The constructor wires everything, so no separate set-up call is
 * needed before an accessor is used. Hydration and the other callers share the same store objects.
 */
#pragma once

#include "app/shop_services_composition.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "services/settings/line_token_vault.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/shop_profile_store.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {

// The shop settings of the program: the profile, per-device and station
// stores and the hydration that publishes them into the hub's holders.
class ShopSettingsComposition {
 public:
  // With the default accounts callback the hydration gets a null account store. The hub and the
  // sessions are kept by reference inside callbacks and must live longer than this object.
  ShopSettingsComposition(
      Preferences& preferences, CloudSyncServices cloud, const AppSupportDirectory& appSupport,
      const DeviceSettingsScope& deviceScope, ShopServicesComposition& hub, SessionPersistence& sessions,
      std::function<ShopAuthStore*()> accounts = [] { return nullptr; });

  // The references handed out here and below are valid only as long as this composition.
  ShopSettingsHydration& hydration() { return hydration_; }
  TillStationStore& stations() { return stations_; }
  ShopPrinterSettingsStore& printers() { return printers_; }
  SecretProtector& protector() { return protector_; }
  DeliverySettingsStore& delivery() { return delivery_; }
  // The start-up step: hydrates the restored session's settings.
  Future<void> hydrateShopSettings(const StoreSession& session);

 private:
  // Members are constructed in the order they are declared, whatever the initializer list says.
  // The protector must stay ahead of the token vault, and the vault ahead of the profile store.
  SecretProtector protector_;
  LineTokenVault tokens_;
  ShopProfileStore profiles_;
  ShopPrinterSettingsStore printers_;
  TillStationStore stations_;
  DeliverySettingsStore delivery_;
  // Declared last: it is built from the stores above and destroyed before them.
  ShopSettingsHydration hydration_;
};

}  // namespace tamberlo
