/*
 * Connects the workspace pages to the services they run on and registers them with the router.
 * registerPages builds one set of shared back-office sources, installs the till page and the admin
 * hub, then leaves the feature areas to two helpers that give each area its own struct of
 * references and functions. Most services are made when a page asks, while the stock count drafts
 * and the support cloud are made once and kept in members. Many of the registered functions
 * capture this object, so it must outlive the router's use of them.
 */
#include "app/workspace_page_composition.hpp"

#include "app/app_router.hpp"
#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "features/admin/bookkeeping/bookkeeping_pages.hpp"
#include "features/admin/catalog/catalog_pages.hpp"
#include "features/admin/contacts/contact_pages.hpp"
#include "features/admin/members/member_pages.hpp"
#include "features/admin/notifications/notification_pages.hpp"
#include "features/admin/price_tags/price_tag_pages.hpp"
#include "features/admin/promotions/promotion_pages.hpp"
#include "features/admin/reports/report_pages.hpp"
#include "features/admin/settings/devices/device_settings_pages.hpp"
#include "features/admin/settings/payments/payment_settings_pages.hpp"
#include "features/admin/settings/shop/shop_settings_pages.hpp"
#include "features/admin/shell/admin_shell_pages.hpp"
#include "features/admin/staff/staff_pages.hpp"
#include "features/admin/stock/stock_pages.hpp"
#include "features/admin/support/support_pages.hpp"
#include "features/till/history/sales_history_pages.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

// Each store reached through the hub when a page first reads it.
BookkeepingPageStores bookkeepingStoresOver(ShopServicesComposition& hub, std::function<ReportDataHolders&()> reports) {
  // The lambdas that give a store or holder name a reference as return type, since a deduced type
  // would copy it. Sales differ: they are asked for by store id, so the books choose which store
  // they read.
  return {.reports = std::move(reports),
          .expenses = [&hub]() -> ExpenseStore& { return hub.expenseStoreProvider(); },
          .purchaseTax = [&hub]() -> PurchaseTaxStore& { return hub.purchaseTaxStoreProvider(); },
          .purchaseTaxEntries = [&hub]() -> StateHolder<std::vector<PurchaseTaxEntry>>& {
            // The holder with the purchase tax entries, not the store behind `purchaseTax` above.
            // The two provider names differ by one word and are easily swapped.
            return hub.purchaseTaxProvider();
          },
          .shares = [&hub]() -> AccountingShareStore& { return hub.accountingShareStoreProvider(); },
          .sales = [&hub](const std::string& storeId) { return hub.saleQueueProvider().forStore(storeId); }};
}

}  // namespace

// Moving the parts moves only what they hold by value: the record cloud services, the till page
// parts and the two functions. The reference members go on naming the same objects, which must
// outlive this composition.
WorkspacePageComposition::WorkspacePageComposition(WorkspacePageParts parts) : parts_(std::move(parts)) {}

// Members are destroyed in reverse order, so the support cloud and the draft store go before the
// parts they were built from. Declaring the destructor also suppresses the implicit move, and the
// unique_ptr members rule out copying, so a captured `this` never changes address.
WorkspacePageComposition::~WorkspacePageComposition() = default;

StockCountService WorkspacePageComposition::stockCounts() {
  // Later calls find the store already made, so each count service works on the same drafts. The
  // test takes no lock, so calls must come from one thread.
  if (!stockCountDrafts_) {
    stockCountDrafts_ = std::make_unique<ShopStockCountDraftStore>(parts_.recordCloud, parts_.preferences);
  }
  ShopServicesComposition& hub = parts_.hub;
  // The service is returned by value but refers to the kept draft store, so it must not outlive
  // this composition. Its alerts come from the sale completion, as do those of the withdrawal
  // service below.
  return StockCountService({.catalog = hub.catalog,
                            .ledger = hub.stockLedgerProvider(),
                            .patches = parts_.auth.patches(),
                            .drafts = *stockCountDrafts_,
                            .alerts = parts_.saleCompletion.alerts(),
                            .notifications = hub.shopNotificationLogProvider(),
                            .scheduler = parts_.scheduler,
                            .clock = parts_.clock});
}

BackOfficePageSources WorkspacePageComposition::backOfficeSources(AppRouter& router) {
  // Staff access is a function and is worked out at each call, so a change of staff or rights
  // counts from the next check. It captures the hub itself and not this object.
  return {.shared = parts_.hub,
          .scheduler = parts_.scheduler,
          .clock = parts_.clock,
          .fileDialogs = parts_.fileDialogs,
          .printDialog = parts_.printDialog,
          .http = parts_.http,
          .settings = parts_.shopSettings.hydration(),
          .routing = router.routing(),
          .staffAccess = [&hub = parts_.hub] { return staffAccessOver(hub); }};
}

// Over the hub's staff, session and rights, with the stores an owner's new
// PIN goes through on the cloud shop password.
StaffSaveService WorkspacePageComposition::staffSave() {
  ShopServicesComposition& hub = parts_.hub;
  // Permissions and ownership are read at the call and returned by value. That matters because the
  // service is made once, at registration, and then serves the staff pages: rights read here would
  // be those held at registration, not those of the person saving.
  return StaffSaveService(
      {.staff = [&hub]() -> StaffStore& { return hub.staffStoreProvider(); },
       .session = hub.sessionProvider,
       .permissions = [&hub] { return hub.staffPermissionsProvider().value(); },
       .isShopOwner = [&hub] { return hub.isShopOwnerProvider().value(); },
       .saveShopSession = [&sessions =
                               parts_.sessions](StoreSession session) { return sessions.saveShop(std::move(session)); },
       .accounts = parts_.auth.accounts(),
       .passwords = parts_.shopPassword,
       .sessions = parts_.sessions});
}

void WorkspacePageComposition::registerPages(AppRouter& router) {
  WorkspacePageRegistry& pages = router.workspacePages();
  // A local that ends with this function. Whatever a page needs later has to be copied out of it,
  // as the admin hub's privacy action does with `go`.
  const BackOfficePageSources base = backOfficeSources(router);
  // Wraps the call instead of making it, so the report data is not asked for during registration.
  // The same function serves both the bookkeeping and the report pages.
  auto reports = [this]() -> ReportDataHolders& { return parts_.reports(); };
  // The page is built anew on each call of this function. The parts are kept here, while the two
  // navigation functions come from the router at that moment and are moved on to the builder.
  router.useTillPage(
      [this](auto go, auto push) { return buildTillPage(parts_.tillPage, std::move(go), std::move(push)); });
  registerSalesHistoryPages(pages, [this] { return parts_.pageServices.salesHistoryServices(); });
  // The notification store and log are reached when the hub page asks for them, but the pending
  // till menu is passed directly. Signing out looks up the auth composition's signOut only when
  // the action is used.
  router.useAdminHub(adminHubBuilder(
      {.shared = parts_.hub,
       .access = base.staffAccess,
       .notifications = [this]() -> NotificationStore& { return parts_.hub.notificationStoreProvider(); },
       .log = [this]() -> ShopNotificationLog& { return parts_.hub.shopNotificationLogProvider(); },
       .pendingTillMenu = parts_.tillMenus.pendingTillMenuProvider,
       .routing = base.routing,
       .pushAccountPrivacy = [this, go = base.routing.go](QWidget* from) { parts_.pushAccountPrivacy(from, go); },
       .signOutShop = [this] { parts_.auth.signOut(); }}));
  registerSalesAndStockPages(pages, base, reports);
  registerPeopleAndSettingsPages(router, pages, base);
}

// The books, reports, catalogue, stock, price tags and promotions.
void WorkspacePageComposition::registerSalesAndStockPages(WorkspacePageRegistry& pages,
                                                          const BackOfficePageSources& base,
                                                          const std::function<ReportDataHolders&()>& reports) {
  // The reports function is copied into the stores, because the one passed in refers to a local of
  // registerPages.
  registerBookkeepingPages(pages, base, bookkeepingStoresOver(parts_.hub, reports));
  // The coupon store given here is the one the promotion pages get below, so both areas work on
  // the same coupons.
  registerReportPages(pages, base,
                      {.reports = reports,
                       .stores = reportStoresOver(parts_.hub, parts_.scheduler),
                       .logger = parts_.hub.logger(),
                       .coupons = parts_.receiptCoupons});
  // The import service is built on each request, with the patches current at that time. Only the
  // functions are stored at registration.
  registerCatalogPages(
      pages, base,
      {.ledger = [this]() -> StockLedger& { return parts_.hub.stockLedgerProvider(); },
       .productImport = [this] { return productImportOver(parts_.hub, parts_.scheduler, parts_.auth.patches()); },
       .openEditor =
           [this](QWidget* context, std::optional<Product> product) {
             // The edit services are fetched at each opening. The product is optional and is
             // passed on unchanged, so an empty one reaches the editor as empty.
             return openProductEditor(context, parts_.pageServices.productEditServices(), std::move(product));
           }});
  // hubPart takes the provider as a template argument and stands where the catalogue pages have a
  // handwritten lambda for the same ledger. A new store can be added in either form.
  registerStockPages(pages, base,
                     {.ledger = hubPart<&ShopServicesComposition::stockLedgerProvider>(parts_.hub),
                      .withdraws = hubPart<&ShopServicesComposition::stockWithdrawStoreProvider>(parts_.hub),
                      .sales = hubPart<&ShopServicesComposition::saleQueueProvider>(parts_.hub),
                      .counts = [this] { return stockCounts(); },
                      .withdrawal =
                          [this] {
                            ShopServicesComposition& hub = parts_.hub;
                            // Made for each request and returned by value, so nothing kept inside
                            // the service itself carries over to the next withdrawal. What must
                            // last belongs in the stores passed here. Unlike a count, a withdrawal
                            // is given both the ledger and the stored levels.
                            return StockWithdrawService({.catalog = hub.catalog,
                                                         .ledger = hub.stockLedgerProvider(),
                                                         .levels = hub.stockLevelStoreProvider(),
                                                         .withdraws = hub.stockWithdrawStoreProvider(),
                                                         .notifications = hub.shopNotificationLogProvider(),
                                                         .alerts = parts_.saleCompletion.alerts()});
                          },
                      .packs =
                          [this] {
                            // Gets the same catalogue, ledger and patches as a stock count, so
                            // pack changes and counts work on the same stock.
                            return PackStockService(parts_.hub.catalog, parts_.hub.stockLedgerProvider(),
                                                    parts_.auth.patches());
                          },
                      .openProduct =
                          [this](QWidget* context, const std::string& productId) {
                            // The stock pages know a product only by its id and so use this
                            // opener, while the catalogue pages pass the product itself.
                            return parts_.pageServices.openShopProductEditor(context, productId);
                          }});
  // The printer settings are fetched now, during registration. The two sticker printers are
  // functions, so registering the pages does not ask the hub for them.
  registerPriceTagPages(
      pages, base,
      {.printers = parts_.shopSettings.printers(),
       .priceChecks = parts_.priceChecks,
       .niimbot = [this]() -> NiimbotStickerPrinter& { return parts_.hub.niimbotStickerPrinterProvider(); },
       .direct = [this]() -> DirectStickerPrinter& { return parts_.hub.directStickerPrinterProvider(); }});
  // Promotions and rules come from two different providers, promotionStoreProvider and
  // promotionsProvider, and are not interchangeable. The price service and the category list are
  // obtained at each request, so they use the patches and shelf of that moment.
  registerPromotionPages(
      pages, base,
      {.skuPrices = [this] { return SkuPromoPriceService(parts_.auth.patches(), parts_.hub.catalog); },
       .coupons = parts_.receiptCoupons,
       .promotions = hubPart<&ShopServicesComposition::promotionStoreProvider>(parts_.hub),
       .rules = hubPart<&ShopServicesComposition::promotionsProvider>(parts_.hub),
       .permissions = hubPart<&ShopServicesComposition::staffPermissionsProvider>(parts_.hub),
       .checks = settingChecksOver(parts_.hub),
       .logger = parts_.hub.logger(),
       .categories = [this] { return parts_.auth.shelf().systemCategories(); }});
}

// Members, contacts, notifications, staff, support and the settings.
void WorkspacePageComposition::registerPeopleAndSettingsPages(AppRouter& router, WorkspacePageRegistry& pages,
                                                              const BackOfficePageSources& base) {
  registerMemberPages(pages, base, [this] { return parts_.pageServices.memberPagesServices(); });
  // Both stores are reached by function, so neither provider runs until a contact page calls for
  // it.
  registerContactPages(
      pages, base,
      {.contacts = [this]() -> ServiceContactStore& { return parts_.hub.serviceContactStoreProvider(); },
       .taxBuyers = [this]() -> TaxBuyerStore& { return parts_.hub.taxBuyerStoreProvider(); }});
  registerNotificationPages(pages, base,
                            [this]() -> NotificationStore& { return parts_.hub.notificationStoreProvider(); });
  // staffSave runs once here, and the pages keep the resulting service. Its staff store, rights
  // and ownership therefore have to be functions, or they would be fixed at registration.
  registerStaffPages(
      pages, base,
      {.staff = [this]() -> StaffStore& { return parts_.hub.staffStoreProvider(); }, .staffSave = staffSave()});
  registerSupportPages(pages, base, [this] {
    // Made on the first request and reused afterwards. The stores returned below refer to it, so
    // they must be gone before this composition is destroyed.
    if (!supportCloud_) supportCloud_ = std::make_unique<FirestoreSupportCloud>(parts_.documents);
    // Each request gets its own support store, owned by the caller, over the one shared cloud. The
    // random source is passed as a function, so the store can draw fresh bytes whenever it needs
    // them.
    return std::make_unique<SystemSupportStore>(SupportStoreParts{.preferences = parts_.preferences,
                                                                  .fence = parts_.fence,
                                                                  .scope = parts_.scope,
                                                                  .cloud = *supportCloud_,
                                                                  .scheduler = parts_.scheduler,
                                                                  .clock = parts_.clock,
                                                                  .random = secureRandomBytes});
  });
  // Printers, stations, codec, device list and checks are obtained during registration. Ownership,
  // sound settings and sounds go through hubPart instead, in the same way as the stock pages reach
  // their stores.
  registerDeviceSettingsPages(pages, base,
                              {.printers = parts_.shopSettings.printers(),
                               .stations = parts_.shopSettings.stations(),
                               .codec = parts_.auth.photoCodec(),
                               .devices = printerDevicesOf(parts_.hub),
                               .checks = settingChecksOver(parts_.hub),
                               .isShopOwner = hubPart<&ShopServicesComposition::isShopOwnerProvider>(parts_.hub),
                               .soundSettings = hubPart<&ShopServicesComposition::soundSettingsProvider>(parts_.hub),
                               .sounds = hubPart<&ShopServicesComposition::posSoundServiceProvider>(parts_.hub)});
  // The router is handed over before the payment pages are registered, so no payment page can ask
  // for its services ahead of it.
  parts_.pageServices.usePaymentSettingsRouter(router);
  registerPaymentSettingsPages(pages, base, [this](std::function<void()> back) {
    // The services are made per page because each carries the way back that its own page supplied.
    return parts_.pageServices.paymentSettingsServices(std::move(back));
  });
  // One set of stores for both the one-time code service and the password change, so the two act
  // on the same accounts, passwords and sessions. The function below captures it by copy, since
  // this local is gone when a page opens.
  const ShopSecurityStores securityStores{
      .accounts = parts_.auth.accounts(), .passwords = parts_.shopPassword, .sessions = parts_.sessions};
  registerShopSettingsPages(
      pages, base,
      {.security = [this, securityStores]() -> ShopSecurityServices {
         // Built each time the security page asks, so the staff store, ownership and notification
         // service are not requested from the hub during registration.
         return {.shared = parts_.hub,
                 .isShopOwner = parts_.hub.isShopOwnerProvider(),
                 .staff = parts_.hub.staffStoreProvider(),
                 .checks = settingChecksOver(parts_.hub),
                 .scheduler = parts_.scheduler,
                 .clock = parts_.clock,
                 .accounts = parts_.auth.accounts(),
                 .passwords = parts_.shopPassword,
                 .sessions = parts_.sessions,
                 .social = parts_.auth.social(),
                 .notifications = parts_.hub.systemNotificationServiceProvider(),
                 .totp = ShopTotpService(securityStores),
                 .passwordChange = ShopPasswordChangeService(securityStores)};
       },
       .codec = parts_.auth.photoCodec(),
       .delivery = parts_.shopSettings.delivery(),
       .shopLocation =
           [this] {
             // Also made per request. Only the owner check is taken out of the setting checks; the
             // session and settings are passed as holders, so the service can read their values
             // when it saves.
             return ShopLocationService({.session = parts_.hub.sessionProvider,
                                         .settings = parts_.hub.shopSettingsProvider,
                                         .isCurrentOwner = settingChecksOver(parts_.hub).isCurrentOwner,
                                         .persistShopSettings =
                                             [this](ShopSettings next) {
                                               // Saving goes through the hydration object that the
                                               // shared sources carry as `settings`, so a location
                                               // change takes the same route to storage as that
                                               // object's other saves. It is looked up at the time
                                               // of saving, and the new settings are moved into it.
                                               return parts_.shopSettings.hydration().persistShopSettings(
                                                   std::move(next));
                                             },
                                         .delivery = parts_.shopSettings.delivery(),
                                         .logger = parts_.hub.logger()});
           },
       .couriers = parts_.auth.couriers(),
       .location = parts_.location,
       .mapTiles = parts_.mapTiles,
       .urls = parts_.urls,
       .onlineOrders = parts_.onlineOrders,
       .checks = settingChecksOver(parts_.hub),
       .isShopOwner = hubPart<&ShopServicesComposition::isShopOwnerProvider>(parts_.hub),
       .display = hubPart<&ShopServicesComposition::customerDisplayBridgeProvider>(parts_.hub),
       .logger = parts_.hub.logger()});
}

}  // namespace tamberlo
