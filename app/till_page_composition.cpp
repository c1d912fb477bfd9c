/*
 * Connects the till page to the rest of the program: it fills in the page's openers, sources and
 * callbacks and returns the finished widget. Helper functions gather what one side screen or the
 * header's sync needs out of TillPageParts. Most openers call their helper at the moment the
 * screen is opened, so stores and rights are looked up then and not while the page is built. The
 * callbacks carry their own copy of the parts, but the hub behind it is shared by reference and
 * must outlive the page.
 */
#include "app/till_page_composition.hpp"

#include "app/till_screen_sources.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/contacts/service_contact_picker.hpp"
#include "features/customer_display/member_join_qr_dialog.hpp"
#include "features/till/header/till_cash_drawer.hpp"
#include "features/till/history/sales_history_page.hpp"
#include "features/till/members/member_picker.hpp"
#include "features/till/page/custom_price_dialog.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/pay/pay_sheet_opener.hpp"
#include "features/till/shelf/quick_add_product_sheet.hpp"
#include "features/till/shift/shift_flow.hpp"
#include "features/till/tools/delivery_map_page.hpp"
#include "features/till/tools/thai_help_calculator.hpp"
#include "features/till/tools/till_calculator_dialog.hpp"
#include "ui/scan/till_scan_sheet.hpp"

namespace tamberlo {
namespace {

// The counter services' saved contacts and the till's ID card reader.
ShopServicesHooks tillCounterServiceHooks(ShopServicesComposition& hub) {
  // Both hooks hold the hub by reference and ask it for its store or reader at each use.
  return {.pickContact =
              [&hub](QWidget* context, ShopServiceKind kind) {
                // The session is read at each opening, so a change of store since the page was
                // built is taken into account. Without a session the picker gets an empty store
                // id.
                const auto& session = hub.sessionProvider.value();
                return showServiceContactPicker(context, hub.serviceContactStoreProvider(),
                                                session ? session->storeId : "", kind);
              },
          .readCard =
              [&hub](const ThaiIdCardReaderConfig& config) { return hub.thaiIdCardReaderProvider().readCard(config); }};
}

// What the till header's manual sync reaches beyond the hub.
TillSyncSources tillPageSyncSources(const TillPageParts& parts) {
  // The callbacks below capture this reference by reference, which binds them to the sale cloud
  // object and not to the local name. They stay valid after this function returns, as long as that
  // object lives.
  SaleCloudSync& sales = parts.saleCompletion.saleCloud();
  return {
      .isDeviceOnly = [parts](std::string storeId) { return parts.scope.isDeviceOnly(std::move(storeId)); },
      .ensureAppCheckReady = [parts] { return parts.cloud.ensureAppCheckReady(); },
      .appCheckStatus = [parts] { return parts.cloud.appCheckStatus(); },
      .pushSales = [&sales](std::vector<Sale> bills) { return sales.pushManyIds(std::move(bills)); },
      .pullSales =
          [parts, &sales](std::string storeId) {
            // The pull goes through the hub's sale queue, with the sale cloud passed in as the
            // source, whereas the push above goes to the sale cloud directly.
            return parts.hub.saleQueueProvider().pullFromCloud(sales, std::move(storeId));
          },
      .hydrateSettingsFromCloud =
          [parts](StoreSession session) {
            // Unlike the start-up step in ShopSettingsComposition, which passes no options, the
            // manual sync sets requireCloudSuccess. The loaded settings are dropped here too, so
            // the header learns only of the end.
            return parts.shopSettings.hydration()
                .hydrateShopSettings(std::move(session), {.requireCloudSuccess = true})
                .then([](const ShopSettings&) {});
          },
      .pullProductPatches =
          [parts](std::string storeId) { return parts.auth.patches().pullFromCloud(std::move(storeId)); },
      .applyProductPatches =
          [parts](std::string storeId) { return parts.auth.catalog().applyShopProductPatches(std::move(storeId)); }};
}

// Resolved as the form opens: the stock ledger comes up with its first use.
QuickAddServices tillQuickAddServices(const TillPageParts& parts) {
  // The permissions and the ledger are fetched once for each form. The platform store, the central
  // images and the patches are reached inside callbacks, so they are asked for only when the form
  // calls them.
  ShopServicesComposition& hub = parts.hub;
  return {
      .shared = hub,
      .permissions = hub.staffPermissionsProvider(),
      .ledger = hub.stockLedgerProvider(),
      .clock = hub.clock(),
      .scheduler = parts.scheduler,
      .ensureCentralReady = [parts] { return parts.auth.platformStoreProvider().ensureReady(); },
      .lookupCentral =
          [parts](const std::string& code) { return parts.auth.centralImages().lookupCentralProductByBarcode(code); },
      .storePatch = [parts](std::string storeId,
                            Product product) { return parts.auth.patches().upsert(storeId, product); },
      .logNewProduct =
          [parts](const Product& product) { parts.saleCompletion.alerts().logNewProductNotification(product); },
      .contributeToCentral =
          [parts](Product product) { return parts.auth.centralImages().contributeProductEditToCentral(product); },
      .pictures = &parts.images};
}

// Resolved as the map opens.
DeliveryMapServices tillDeliveryMapServices(const TillPageParts& parts, std::function<void(const std::string&)> go) {
  // The delivery settings and couriers are loaded through callbacks with the store id the map
  // passes, so this function needs no session of its own.
  return {
      .shared = parts.hub,
      .isShopOwner = parts.hub.isShopOwnerProvider(),
      .logger = parts.hub.logger(),
      .scheduler = parts.scheduler,
      .tiles = parts.images,
      .location = parts.location,
      .loadSettings = [parts](std::string storeId) { return parts.shopSettings.delivery().load(std::move(storeId)); },
      .loadCouriers = [parts](std::string storeId) { return parts.auth.couriers().load(std::move(storeId)); },
      .go = std::move(go),
      .tileBase = buildSettings().mapTileBase,
      .userAgent = buildSettings().mapUserAgent};
}

// Resolved as a shift screen opens: the stores come up with their first use.
ShiftFlowServices tillShiftServices(const TillPageParts& parts) {
  // The shift flow and the cash move sheet both get their services here, so they work on the same
  // hub stores. The station timeline is a callback, which leaves the sale services alone until it
  // is called.
  ShopServicesComposition& hub = parts.hub;
  return {.session = hub.sessionProvider,
          .shifts = hub.shiftStoreProvider(),
          .staff = hub.staffStoreProvider(),
          .sales = hub.saleQueueProvider(),
          .log = hub.shopNotificationLogProvider(),
          .clock = hub.clock(),
          .scheduler = parts.scheduler,
          .stations = [&hub] { return hub.saleServices().stationTimeline(); }};
}

}  // namespace

QWidget* buildTillPage(const TillPageParts& parts, std::function<void(const std::string&)> go,
                       std::function<void(const std::string&)> push) {
  // The openers run long after this function has returned, so those that need the parts capture a
  // copy; a capture by reference would dangle once the caller's object is gone.
  TillPageOpeners openers;
  // The side screens not built yet answer none.
  openers.paySheet = [parts](QWidget* context) { return openPaySheet(context, parts.pageServices.paySheetServices()); };
  openers.barcodeScanner = [](QWidget* context) { return openBarcodeScanner(context); };
  openers.memberJoinUrl = [parts](std::string storeId) { return parts.memberCloud.joins().joinUrl(storeId); };
  // The display feed is made anew for each opening of the calculator.
  openers.tillCalculator = [parts](QWidget* context) {
    return showTillCalculator(context, tillDisplayFeed(parts.hub));
  };
  openers.thaiHelpCalculator = [](QWidget* context, ThaiHelpCallbacks callbacks) {
    return showThaiHelpCalculator(context, std::move(callbacks));
  };
  openers.memberJoinQr = showMemberJoinQrDialog;
  // The sources and the points sheet are both fetched at each opening, so the picker does not keep
  // those from an earlier one.
  openers.memberPicker = [parts](QWidget* context) {
    return openMemberPicker(context, memberPickerSources(parts.hub, parts.scheduler),
                            {.pointsSheet = parts.pageServices.memberPointsSheet()});
  };
  // This opener is put together now, while the page is built, unlike the lambdas around it. The
  // demo check stays a callback, so the device's scope is not read here.
  openers.cashDrawer = tillCashDrawer(tillOpenCashDrawer(parts.hub, [parts] { return parts.deviceScope.isDemo(); }),
                                      parts.hub.shopSettingsProvider);
  // Copies push, because the page's own push field below needs it as well.
  openers.salesHistory = [push](QWidget* context) { return showSalesHistorySheet(context, push, {}); };
  openers.customPrice = showCustomPriceDialog;
  // Only the product's id goes to the editor; the Product held by the page is not passed on.
  openers.productEdit = [parts](QWidget* context, const Product& product) {
    return parts.pageServices.openShopProductEditor(context, product.id);
  };
  // Takes its own copy of go and hands a further one to the map's services at each opening, so the
  // map can be opened repeatedly.
  openers.deliveryMap = [parts, go](QWidget* context, double fee) {
    return openDeliveryMapSheet(context, tillDeliveryMapServices(parts, go), fee);
  };
  // The services are built per opening, while the scanned code is moved on into the sheet.
  openers.quickAddProduct = [parts](QWidget* context, std::string code) {
    return openQuickAddProductSheet(context, tillQuickAddServices(parts), std::move(code));
  };
  openers.shiftFlow = [parts](QWidget* context) { return openShiftFlow(context, tillShiftServices(parts)); };
  openers.cashMoveSheet = [parts](QWidget* context) { return showCashMoveSheet(context, tillShiftServices(parts)); };
  // The openers are moved in here, so each one has to be set before this point. The call passes no
  // parent widget, which leaves placing the page, or deleting it, to the caller. The stores, the
  // shelf and the header's sources are resolved now; the wake flush and the inventory scan wait
  // for their callbacks to be called.
  return new TillPage(
      {.shared = parts.hub,
       .stores = tillPageStores(parts.hub, parts.preferences, parts.scheduler),
       .shelf = parts.auth.shelf(),
       .menus = parts.tillMenus,
       .assets = parts.assets,
       .scheduler = parts.scheduler,
       .fence = parts.fence,
       .logger = parts.logger,
       .keys = parts.keys,
       .openers = std::move(openers),
       .onOnlineOrWake = [parts] { parts.saleCompletion.flushOnWake(); },
       .centralImages = TillCentralImages::of(parts.auth.centralImages()),
       .scanInventoryAlerts =
           [parts](std::string storeId) { return parts.saleCompletion.alerts().scanInventoryAlerts(storeId); },
       .go = go,
       .push = push,
       .header = {.sync = tillPageSyncSources(parts),
                  .stores = tillSyncStores(parts.hub),
                  .devices = tillDeviceProbes(parts.hub)},
       .shopServices = tillCounterServiceHooks(parts.hub)});
}

}  // namespace tamberlo
