#include "app/app_composition.hpp"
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
ShopServicesHooks tillCounterServiceHooks(TillProviders& hub) {
  return {.pickContact =
              [&hub](QWidget* context, ShopServiceKind kind) {
                const auto& session = hub.sessionProvider.value();
                return showServiceContactPicker(context, hub.serviceContactStoreProvider(),
                                                session ? session->storeId : "", kind);
              },
          .readCard =
              [&hub](const ThaiIdCardReaderConfig& config) { return hub.thaiIdCardReaderProvider().readCard(config); }};
}

}  // namespace

QWidget* AppComposition::buildTillPage(std::function<void(const std::string&)> go,
                                       std::function<void(const std::string&)> push) {
  TillPageOpeners openers;
  // The side screens not built yet answer none.
  openers.paySheet = [this](QWidget* context) { return openPaySheet(context, paySheetServices()); };
  openers.barcodeScanner = [](QWidget* context) { return openBarcodeScanner(context); };
  openers.memberJoinUrl = [this](std::string storeId) { return memberCloud_.joins().joinUrl(storeId); };
  openers.tillCalculator = [this](QWidget* context) { return showTillCalculator(context, hub_); };
  openers.thaiHelpCalculator = [](QWidget* context, ThaiHelpCallbacks callbacks) {
    return showThaiHelpCalculator(context, std::move(callbacks));
  };
  openers.memberJoinQr = showMemberJoinQrDialog;
  openers.memberPicker = [this](QWidget* context) {
    return openMemberPicker(context, hub_, scheduler_, {.pointsSheet = memberPointsSheet()});
  };
  openers.cashDrawer = tillCashDrawer(hub_, [this] { return deviceScope_.isDemo(); });
  openers.salesHistory = [push](QWidget* context) { return showSalesHistorySheet(context, push, {}); };
  openers.customPrice = showCustomPriceDialog;
  openers.productEdit = [this](QWidget* context, const Product& product) {
    return openShopProductEditor(context, product.id);
  };
  const QuickAddServices quickAdd{
      .hub = hub_,
      .scheduler = scheduler_,
      .ensureCentralReady = [this] { return auth_->platformStoreProvider().ensureReady(); },
      .lookupCentral =
          [this](const std::string& code) { return auth_->centralImages().lookupCentralProductByBarcode(code); },
      .storePatch = [this](std::string storeId, Product product) { return auth_->patches().upsert(storeId, product); },
      .logNewProduct = [this](const Product& product) { saleCompletion_.alerts().logNewProductNotification(product); },
      .contributeToCentral =
          [this](Product product) { return auth_->centralImages().contributeProductEditToCentral(product); },
      .pictures = &productImages_};
  const DeliveryMapServices delivery{
      .hub = hub_,
      .scheduler = scheduler_,
      .tiles = productImages_,
      .location = deviceLocation_,
      .loadSettings = [this](std::string storeId) { return shopSettings_.delivery().load(std::move(storeId)); },
      .loadCouriers = [this](std::string storeId) { return auth_->couriers().load(std::move(storeId)); },
      .go = go,
      .tileBase = buildSettings().mapTileBase,
      .userAgent = buildSettings().mapUserAgent};
  openers.deliveryMap = [delivery](QWidget* context, double fee) {
    return openDeliveryMapSheet(context, delivery, fee);
  };
  openers.quickAddProduct = [quickAdd](QWidget* context, std::string code) {
    return openQuickAddProductSheet(context, quickAdd, std::move(code));
  };
  const ShiftFlowServices shifts{hub_, scheduler_, [this] { return hub_.saleServices().stationTimeline(); }};
  openers.shiftFlow = [shifts](QWidget* context) { return openShiftFlow(context, shifts); };
  openers.cashMoveSheet = [shifts](QWidget* context) { return showCashMoveSheet(context, shifts); };
  return new TillPage(
      {.hub = hub_,
       .shelf = auth_->shelf(),
       .menus = tillMenus_,
       .assets = assets_,
       .scheduler = scheduler_,
       .preferences = preferences_,
       .fence = fence_,
       .logger = logger_,
       .keys = tillKeys_,
       .openers = std::move(openers),
       .onOnlineOrWake = [this] { saleCompletion_.flushOnWake(); },
       .centralImages = TillCentralImages::of(auth_->centralImages()),
       .scanInventoryAlerts =
           [this](std::string storeId) { return saleCompletion_.alerts().scanInventoryAlerts(storeId); },
       .go = go,
       .push = push,
       .header = {.sync = tillSyncSources()},
       .shopServices = tillCounterServiceHooks(hub_)});
}

TillSyncSources AppComposition::tillSyncSources() {
  SaleCloudSync& sales = saleCompletion_.saleCloud();
  return {
      .isDeviceOnly = [this](std::string storeId) { return scope_.isDeviceOnly(std::move(storeId)); },
      .ensureAppCheckReady = [this] { return cloud_.ensureAppCheckReady(); },
      .appCheckStatus = [this] { return cloud_.appCheckStatus(); },
      .pushSales = [&sales](std::vector<Sale> bills) { return sales.pushManyIds(std::move(bills)); },
      .pullSales =
          [this, &sales](std::string storeId) {
            return hub_.saleQueueProvider().pullFromCloud(sales, std::move(storeId));
          },
      .hydrateSettingsFromCloud =
          [this](StoreSession session) {
            return shopSettings_.hydration()
                .hydrateShopSettings(std::move(session), {.requireCloudSuccess = true})
                .then([](const ShopSettings&) {});
          },
      .pullProductPatches = [this](std::string storeId) { return auth_->patches().pullFromCloud(std::move(storeId)); },
      .applyProductPatches =
          [this](std::string storeId) { return auth_->catalog().applyShopProductPatches(std::move(storeId)); }};
}

}  // namespace tamberlo
