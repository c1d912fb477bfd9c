#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/shop_profile_store.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {

// (session, requireCloudSuccess) → the shop's profile, if any.
using ShopProfileLoader = std::function<Future<std::optional<ShopSettings>>(StoreSession, bool)>;
// storeId → done once the shop's receipt-coupon rule is loaded.
using ShopReceiptCouponLoader = std::function<Future<void>(std::string)>;
// storeId → done once other days' demo data is gone.
using DemoCacheCleaner = std::function<Future<void>(std::string)>;

// What hydration and the settings pages' saves read and set: the hub's
// holders and the stores they use.
struct ShopSettingsHolders {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<ShopSettings>& settings;
  // Whether the signed-in staff member is an active owner of the shop.
  std::function<bool()> isShopOwner;
  // The customer display of this process, when there is one.
  std::function<LocalCustomerDisplayBridge*()> customerDisplay;
};

struct ShopSettingsServices {
  ShopProfileStore& profiles;
  ShopPrinterSettingsStore& printers;
  TillStationStore& stations;
  DeliverySettingsStore& delivery;
  std::function<StaffStore*()> staff;
  // The local shop accounts; none where they are not composed.
  std::function<ShopAuthStore*()> accounts;
  // Stores the signed-in session (SessionPersistence::saveShop).
  std::function<Future<void>(StoreSession)> saveSession;
  Logger& logger;
};

// The two loaders hydration can run against; each default is the store it
// names. `receiptCoupon` and `removeExpiredDemoCache` start as stand-ins.
struct ShopSettingsLoaders {
  ShopProfileLoader shopProfileLoaderProvider;
  ShopReceiptCouponLoader shopReceiptCouponLoaderProvider;
  DemoCacheCleaner removeExpiredDemoCache;
};

struct HydrateOptions {
  // Answers false to stop the hydration.
  std::function<bool()> authorize;
  // Whether the calling screen is still shown.
  std::function<bool()> mounted;
  // Raise the profile loader's cloud failures.
  bool requireCloudSuccess = false;
};

// Turns the shop profile into the active settings of the signed-in session
// and back. Only the owner sees and changes the messaging-channel token:
// settings published for other staff carry it empty, and their saves keep
// the stored one.
class ShopSettingsHydration {
 public:
  ShopSettingsHydration(ShopSettingsHolders holders, ShopSettingsServices services);

  ShopSettingsLoaders& loaders() { return loaders_; }

  // The settings of the session; publishes only while the same session and
  // staff member are signed in and the caller still wants them.
  Future<ShopSettings> hydrateShopSettings(StoreSession session, HydrateOptions options = {});
  // True when the settings were saved on the device. False for a refused
  // owner-only change, another shop's settings or a failed local write.
  Future<bool> persistShopSettings(ShopSettings settings, bool logoChanged = false);

 private:
  bool stillActive(const StoreSession& session, const HydrateOptions& options) const;
  // The settings as this session may see them.
  ShopSettings forViewer(ShopSettings settings) const;
  void syncCustomerDisplayShopName();
  Future<void> awaitCoupon(Future<void> coupon);

  ShopSettingsHolders holders_;
  ShopSettingsServices services_;
  ShopSettingsLoaders loaders_;
};

// The settings to show before the profile has loaded.
ShopSettings settingsForSession(const ShopSettings& current, const StoreSession& session);
// The shop name of the till headers.
std::string activeShopHeaderName(const ShopSettings& settings, const StoreSession& session);

// The shop account's identity laid over settings that have none of their own.
ShopSettings mergeAuthIdentity(const ShopSettings& settings, const ShopAuthAccount& account);
// Whether a non-owner's save changes a field only the owner may change.
bool changesOwnerOnlyFields(const ShopSettings& current, const ShopSettings& next, bool logoChanged);

}  // namespace tamberlo
