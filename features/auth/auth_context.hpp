#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <string>

#include "features/hub/till_providers.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/catalog/catalog_bootstrap_coordinator.hpp"
#include "services/catalog/central/platform_store.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/sync/shop_cloud_sync_result.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo {

// What the sign-in screens and the demo day read and call: the till's
// shared state and the services of sign-in, settings and catalogue.
struct AuthContext {
  using ShopPull = std::function<Future<ShopCloudSyncResult>(std::string storeId)>;

  TillProviders& hub;
  ShelfState& shelf;
  CatalogBootstrapCoordinator& coordinator;
  CatalogBootstrap& catalog;
  ShopSettingsHydration& settings;
  ShopAuthStore& accounts;
  SessionPersistence& sessions;
  PlatformStore& platform;
  LocalShopCloudScope& scope;
  UrlLauncher& launcher;
  const AssetBundle& assets;
  Scheduler& scheduler;
  // The demo day reads the time only here.
  const Clock& clock;
  Logger& logger;
  // The record pulls that take only a shop id.
  ShopPull pullCouriers;
  ShopPull pullShelfOrder;
  ShopPull pullCategoryOrder;
  // Ends the shop session on this device (cart, session, ready flag, stored session).
  std::function<void()> signOutShop;
  // The uid of the cloud owner signed in now; empty without one.
  std::function<std::string()> currentOwnerUid;
};

// How a screen moves: `go` replaces the location, `push` puts a page on top.
struct AuthNavigation {
  std::function<void(const std::string& location)> go;
  std::function<void(const std::string& location, QVariant extra)> push;
  // Opens the account privacy page over the page `from`.
  std::function<void(QWidget* from)> pushAccountPrivacy;
};

// The demo sign-in's fresh start: expired demo sales and held bills go, the
// cart empties and the till shelf forgets the previous shop.
void resetTillForDemo(AuthContext& context, const std::string& demoId);
// The till shelf and pricing mode as a new shop starts them.
void resetTillShelf(AuthContext& context);

}  // namespace tamberlo
