/*
 * Builds the sign-in, catalogue and partner seed services once and hands them to the screens
 * through one AuthContext. The services share the platform objects that came in with the parts and
 * reach the shop's own stores through the hub. Where two of them need each other, or a store
 * should not be fetched yet, a lambda puts off the access until it is called. A sign-out asked for
 * through the context runs signOut, which passes the till's state to the free function
 * signOutShop. Several lambdas hold this, so the object must outlive whatever keeps them.
 */
#include "app/auth_composition.hpp"

#include <fstream>
#include <iterator>

#include "domain/models/common/build_settings.hpp"
#include "features/auth/boot_loading_page.hpp"
#include "features/auth/demo_daily_runtime.hpp"
#include "features/auth/login_page.hpp"
#include "features/auth/register_shop_page.hpp"
#include "features/auth/system_runtime.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "platform/crypto/secure_random.hpp"
#include "services/auth/remove_expired_demo_cache.hpp"
#include "services/catalog/partner_seed/kelmo_patch_translation.hpp"

namespace tamberlo {
namespace {

// Ten minutes, handed to autoSyncCentralImages as its interval when the catalogue bootstrap runs
// its image step.
constexpr auto kTillImageSyncInterval = std::chrono::seconds(600);

// Read on a worker: the seed is several megabytes.
std::function<Bytes()> seedAssetReader(const AssetBundle& assets) {
  // The path is worked out on the caller's thread and the returned function owns a copy, so a
  // worker never touches the bundle. The bytes come back as they stand in the file, with no
  // unpacking here.
  const std::string path = assets.filePath("assets/seed/central_catalog_fennock.json.gz").toStdString();
  return [path] {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened ends in an exception, not in empty bytes that could pass for an
    // empty seed.
    if (!file) throw std::runtime_error("central seed asset missing: " + path);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
}

// Each store reached through the hub when a sign-in first reaches it.
AuthStores authStoresOf(ShopServicesComposition& hub) {
  // No provider is called while this list is built, unlike the stock ledger, till scheduler and
  // stock levels, which the constructor asks the hub for at once. The lambdas refer to the hub, so
  // it must outlive them.
  return {.sales = [&hub]() -> MemorySaleQueue& { return hub.saleQueueProvider(); },
          .heldBills = [&hub]() -> HeldBillsNotifier& { return hub.heldBillsProvider(); },
          .cart = [&hub]() -> TillController& { return hub.tillCartProvider(); },
          .staff = [&hub]() -> StaffStore& { return hub.staffStoreProvider(); },
          .log = [&hub]() -> ShopNotificationLog& { return hub.shopNotificationLogProvider(); },
          .receiptPrinter = [&hub]() -> ReceiptPrinter& { return hub.receiptPrinterProvider(); },
          .members = [&hub]() -> MemberStore& { return hub.memberStoreProvider(); },
          .taxBuyers = [&hub]() -> TaxBuyerStore& { return hub.taxBuyerStoreProvider(); },
          .contacts = [&hub]() -> ServiceContactStore& { return hub.serviceContactStoreProvider(); },
          .shifts = [&hub]() -> ShiftStore& { return hub.shiftStoreProvider(); },
          .expenses = [&hub]() -> ExpenseStore& { return hub.expenseStoreProvider(); },
          .afterSales = [&hub]() -> AfterSalesStore& { return hub.afterSalesStoreProvider(); },
          .withdrawals = [&hub]() -> StockWithdrawStore& { return hub.stockWithdrawStoreProvider(); },
          .notifications = [&hub]() -> NotificationStore& { return hub.notificationStoreProvider(); }};
}

// The partner shop's members, once the member store is read.
Future<void> publishShopMembers(ShopServicesComposition& hub, std::string storeId) {
  // storeId is taken by value because the coroutine reads it after the suspension, when a
  // reference to the caller's string could be dangling. The hub is only referred to and must live
  // until the coroutine ends.
  Future<void> hydrated = hub.memberStoreProvider().hydrate();
  co_await hydrated;
  hub.membersProvider.set(hub.memberStoreProvider().forStore(storeId));
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here: durable_
// before imageCache_ and patches_, photoCodec_ before photos_, categories_ and shelves_ before
// shelf_. Moving a declaration can let a service's constructor use an object that does not exist
// yet. Lambdas that capture this may name later members, provided they are not called until
// construction is over.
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
      platform_({.preferences = parts.preferences,
                 .scheduler = parts.cloud.scheduler,
                 .clock = parts.cloud.clock,
                 .logger = parts.cloud.logger,
                 .documents = &parts.cloud.cloud.documents,
                 .cloudAvailable = [&app = parts.cloud.app] { return app.exists(); },
                 .readSeedAsset = seedAssetReader(parts.assets)}),
      durable_(parts.preferences, parts.cloud.fence),
      contributions_({.preferences = parts.preferences,
                      .documents = parts.cloud.cloud.documents,
                      .scope = parts.cloud.scope,
                      .fence = parts.cloud.fence,
                      .scheduler = parts.cloud.scheduler,
                      .clock = parts.cloud.clock,
                      .logger = parts.cloud.logger}),
      imageCache_(durable_, parts.cloud.scheduler, parts.cloud.logger),
      centralImages_({.catalog = parts.hub.catalog,
                      .session = parts.hub.sessionProvider,
                      .platform = platform_,
                      .contributions = contributions_,
                      .images = imageCache_,
                      .preferences = parts.preferences,
                      .fence = parts.cloud.fence,
                      .scheduler = parts.cloud.scheduler,
                      .clock = parts.cloud.clock,
                      .logger = parts.cloud.logger}),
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
                   .loadCategoryOrder =
                       [this](std::string id, CatalogBootstrapSteps::Active active) {
                         return shelf_.loadCategoryOrder(std::move(id), std::move(active));
                       },
                   .loadShelfOrder =
                       [this](std::string id, CatalogBootstrapSteps::Active active) {
                         return shelf_.loadShelfOrder(std::move(id), std::move(active));
                       },
                   .isPartnerShop = [](const StoreSession& s) { return isKelmoSession(s.storeId, s.storeName); },
                   .applyPartnerSeed =
                       [this](StoreSession session, CatalogBootstrapRun run, Future<void> preload) {
                         // The bootstrap and the partner seed need each other. kelmoSeed_ is
                         // declared after catalog_ and is given it directly, so catalog_ can reach
                         // back only through this lambda, and no bootstrap may run before the
                         // constructor has finished.
                         return kelmoSeed_.applyKelmoShopSeed(std::move(session), run, std::move(preload));
                       },
                   .ensurePlatformReady = [this] { return platformStoreProvider().ensureReady(); },
                   .syncCentralImages =
                       [this](CatalogBootstrapSteps::Active active) {
                         return centralImages_.autoSyncCentralImages(std::move(active), kTillImageSyncInterval, true);
                       },
                   .translateIds =
                       [this] {
                         // Reads the session when the step runs, not when the composition is
                         // built, so the aliases belong to the shop signed in at that moment.
                         const auto& session = parts_.hub.sessionProvider.value();
                         return kelmoPatchTranslation(
                             parts_.hub.catalog.kelmoLayoutAliasesProvider.forShop(session ? session->storeId : ""));
                       }}),
      kelmoSeed_(
          {.catalog = parts.hub.catalog,
           .ledger = parts.hub.stockLedgerProvider(),
           .session = parts.hub.sessionProvider,
           .shelf = shelf_,
           .bootstrap = catalog_,
           .platform = platform_,
           .images = centralImages_,
           .imageCache = imageCache_,
           .preferences = parts.preferences,
           .fence = parts.cloud.fence,
           .documents = &parts.cloud.cloud.documents,
           .cloudAvailable = [&app = parts.cloud.app] { return app.exists(); },
           .publishMembers = [&hub = parts.hub](std::string id) { return publishShopMembers(hub, std::move(id)); },
           .scheduler = parts.cloud.scheduler,
           .clock = parts.cloud.clock,
           .logger = parts.cloud.logger}),
      context_{.shared = parts.hub,
               .stores = authStoresOf(parts.hub),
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
  // The contribution queue starts hydrating here, whereas the platform store waits for the first
  // call of platformStoreProvider.
  contributions_.hydrate();
  // The loader refers to the preferences and not to this object, so it depends only on their
  // lifetime. The removal is finished when the call returns, hence the future that is already
  // done.
  parts_.settings.loaders().removeExpiredDemoCache = [&preferences = parts.preferences](std::string demoId) {
    removeExpiredDemoCache(preferences, demoId);
    return Future<void>::done();
  };
}

SignInProviders AuthComposition::signInProviders() {
  // These are the same account store and owner lookup that context_ carries, so sign-in and the
  // screens work on one set of accounts. The owner's uid is asked of the cloud authentication at
  // each call.
  return {.shopAuthStoreProvider = accounts_,
          .shopPasswordAuthServiceProvider = parts_.shopPassword,
          .socialAuthServiceProvider = social_,
          .currentFirebaseOwnerUidProvider = context_.currentOwnerUid,
          .verifiedOwnerRosterLoaderProvider = std::nullopt};
}

PlatformStore& AuthComposition::platformStoreProvider() {
  // Called on every request, so hydrate() has to tolerate repeats. Code that uses platform_
  // directly does not start the hydration; the bootstrap's ensurePlatformReady step comes through
  // here for that reason.
  platform_.hydrate();
  return platform_;
}

QWidget* AuthComposition::loginPage(AuthNavigation navigation) {
  // Each call makes a new page and passes it no parent, so the caller has to place it in a widget
  // or delete it. The same goes for the boot and registration pages.
  return new LoginPage(context_, std::move(navigation));
}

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
  // Refers to the member and not to a local copy: cloudInitialized below keeps this reference
  // after the function returns, so it stays valid as long as the composition does.
  CloudSyncServices& cloud = parts_.cloud;
  return new SystemRuntime({.shared = parts_.hub,
                            .sales = [&hub = parts_.hub]() -> MemorySaleQueue& { return hub.saleQueueProvider(); },
                            .preferences = parts_.preferences,
                            .documents = cloud.cloud.documents,
                            .scope = cloud.scope,
                            .scheduler = cloud.scheduler,
                            .cloudInitialized = [&cloud] { return cloud.cloudAvailable(); }},
                           child);
}

void AuthComposition::signOut() {
  // The cart is emptied without sound and without grace, since the shop is being left. The stored
  // session is cleared through a callback, which leaves it to signOutShop when that happens.
  TillStateAccess till{
      .shared = parts_.hub,
      .memberStore = nullptr,
      .serviceContacts = nullptr,
      .cart = {.clearCart =
                   [&hub = parts_.hub] { hub.tillCartProvider().clearCart({.playSound = false, .withGrace = false}); }},
      .clock = parts_.cloud.clock,
      .logger = parts_.cloud.logger,
      .clearShopSession = [&sessions = parts_.sessions] { return sessions.clearShop(); }};
  signOutShop(till);
}

}  // namespace tamberlo
