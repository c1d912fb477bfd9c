#include "app/auth_composition.hpp"

#include "features/auth/boot_loading_page.hpp"
#include "features/auth/demo_daily_runtime.hpp"
#include "features/auth/login_page.hpp"
#include "features/auth/register_shop_page.hpp"
#include "features/auth/system_runtime.hpp"
#include "features/till/till_controller.hpp"
#include "features/till/till_state_operations.hpp"
#include "domain/models/build_settings.hpp"
#include "platform/crypto/secure_random.hpp"
#include "services/auth/remove_expired_demo_cache.hpp"

namespace tamberlo {

AuthComposition::AuthComposition(AuthCompositionParts parts)
    : parts_(parts),
      accounts_(parts.preferences, parts.cloud.fence, parts.cloud.scope, parts.protector, parts.cloud.clock),
      google_(parts.auth),
      social_({.auth = parts.auth,
               .google = google_,
               .apple = nativeApple_,
               .logger = parts.cloud.logger,
               .random = secureRandomBytes,
               .webBackOfficeHost = buildSettings().webBackOfficeHost}),
      platform_(parts.preferences, parts.cloud.clock),
      durable_(parts.preferences, parts.cloud.fence),
      photoCodec_(parts.cloud.scheduler),
      photos_(parts.cloud, photoCodec_),
      patches_(parts.cloud, durable_, parts.preferences, photos_.patchPhotos()),
      shelves_(parts.cloud, parts.preferences),
      categories_(parts.cloud, parts.preferences),
      couriers_(parts.preferences, parts.cloud.fence, parts.listSync, parts.cloud.clock, parts.cloud.logger),
      shelf_(parts.hub.catalog, parts.hub.sessionProvider, parts.cloud.logger,
             ShelfOrderSaves::of(categories_, shelves_)),
      coordinator_(parts.hub.sessionProvider),
      catalog_(CatalogBootstrapContext{.catalog = parts.hub.catalog,
                                       .ledger = parts.hub.stockLedgerProvider(),
                                       .session = parts.hub.sessionProvider,
                                       .patches = patches_,
                                       .scheduler = parts.cloud.scheduler,
                                       .clock = parts.cloud.clock,
                                       .logger = parts.cloud.logger,
                                       .till = parts.hub.tillSchedulerProvider(),
                                       .levels = &parts.hub.stockLevelStoreProvider()},
               CatalogBootstrapSteps{
                   .loadCategoryOrder = [this](std::string id,
                                               CatalogBootstrapSteps::Active active) {
                     return shelf_.loadCategoryOrder(std::move(id), std::move(active));
                   },
                   .loadShelfOrder = [this](std::string id,
                                            CatalogBootstrapSteps::Active active) {
                     return shelf_.loadShelfOrder(std::move(id), std::move(active));
                   }}),
      context_{.hub = parts.hub,
               .shelf = shelf_,
               .coordinator = coordinator_,
               .catalog = catalog_,
               .settings = parts.settings,
               .accounts = accounts_,
               .sessions = parts.sessions,
               .platform = platform_,
               .scope = parts.cloud.scope,
               .launcher = parts.launcher,
               .assets = parts.assets,
               .scheduler = parts.cloud.scheduler,
               .clock = parts.cloud.clock,
               .logger = parts.cloud.logger,
               .pullCouriers = [this](std::string id) { return couriers_.pullFromCloud(std::move(id)); },
               .pullShelfOrder = [this](std::string id) { return shelves_.pullFromCloud(std::move(id)); },
               .pullCategoryOrder = [this](std::string id) { return categories_.pullFromCloud(std::move(id)); },
               .signOutShop = [this] { signOut(); },
               .currentOwnerUid = [&auth = parts.auth] { return auth.currentUser().uid; }} {
  parts_.settings.loaders().removeExpiredDemoCache = [&preferences = parts.preferences](std::string demoId) {
    removeExpiredDemoCache(preferences, demoId);
    return Future<void>::done();
  };
}

SignInProviders AuthComposition::signInProviders() {
  return {.shopAuthStoreProvider = accounts_,
          .shopPasswordAuthServiceProvider = parts_.shopPassword,
          .socialAuthServiceProvider = social_,
          .currentFirebaseOwnerUidProvider = context_.currentOwnerUid,
          .verifiedOwnerRosterLoaderProvider = std::nullopt};
}

QWidget* AuthComposition::loginPage(AuthNavigation navigation) { return new LoginPage(context_, std::move(navigation)); }

QWidget* AuthComposition::bootPage(AuthNavigation navigation) {
  return new BootLoadingPage(context_, std::move(navigation));
}

QWidget* AuthComposition::registerShopPage(AuthNavigation navigation, const QString& email) {
  return new RegisterShopPage(context_, std::move(navigation), email);
}

QWidget* AuthComposition::demoDaily(QWidget* child, std::function<void()> onReset) {
  return new DemoDailyRuntime(context_, child, std::move(onReset));
}

QWidget* AuthComposition::system(QWidget* child) {
  CloudSyncServices& cloud = parts_.cloud;
  return new SystemRuntime({.hub = parts_.hub,
                            .preferences = parts_.preferences,
                            .documents = cloud.cloud.documents,
                            .scope = cloud.scope,
                            .scheduler = cloud.scheduler,
                            .cloudInitialized = [&cloud] { return cloud.cloudAvailable(); }},
                           child);
}

void AuthComposition::signOut() {
  TillStateAccess till{.hub = parts_.hub,
                       .cart = {.clearCart =
                                    [&hub = parts_.hub] {
                                      hub.tillCartProvider().clearCart({.playSound = false, .withGrace = false});
                                    }},
                       .clock = parts_.cloud.clock,
                       .logger = parts_.cloud.logger,
                       .clearShopSession = [&sessions = parts_.sessions] { return sessions.clearShop(); }};
  signOutShop(till);
}

}  // namespace tamberlo
