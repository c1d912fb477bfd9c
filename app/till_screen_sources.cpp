/*
 * Builds the small structs of references and functions through which the till's screens reach the
 * hub. Whether a member is a reference or a function decides when its provider runs: while the
 * struct is built, or when a screen calls it. Writes to members and service requests go through a
 * till state access made for that one call. Nothing is kept here between calls, so the hub, the
 * preferences and the scheduler must outlive the screens using these structs.
 */
#include "app/till_screen_sources.hpp"

#include "app/till_state_access_over.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "services/catalog/device_shelf_size_store.hpp"

namespace tamberlo {

MemberPickerSources memberPickerSources(ShopServicesComposition& hub, Scheduler& scheduler) {
  // The session and member list are passed as holders, not as their current values, so the form
  // can read what they hold at any later moment.
  return {.session = hub.sessionProvider,
          .members = hub.membersProvider,
          .store = hub.memberStoreProvider(),
          .clock = hub.clock(),
          .scheduler = scheduler,
          .upsert =
              [&hub](Member member) {
                TillStateAccess access = tillStateAccessOf(hub);
                return upsertMember(access, std::move(member));
              },
          .displayPhoneReply = [&hub] { return hub.customerDisplayBridgeProvider().consumeMemberPhoneReply(); }};
}

TillDisplayFeed tillDisplayFeed(ShopServicesComposition& hub) {
  // The bridge is a function, so building the feed does not ask for it yet, while the cart is
  // fetched at once. Settings go over as the holder, which lets the feed see later changes.
  return {.bridge = [&hub]() -> LocalCustomerDisplayBridge& { return hub.customerDisplayBridgeProvider(); },
          .cart = hub.tillCartProvider(),
          .settings = hub.shopSettingsProvider};
}

TillPageStores tillPageStores(ShopServicesComposition& hub, Preferences& preferences, Scheduler& scheduler) {
  // The members from `cart` to `clock` are resolved while the page opens; those from `shifts` on
  // wait for a call. Turning one of the later ones into a plain reference would run its provider
  // on each page opening.
  return {.cart = hub.tillCartProvider(),
          .heldBills = hub.heldBillsProvider(),
          .permissions = hub.staffPermissionsProvider(),
          .members = hub.memberStoreProvider(),
          .sales = hub.saleQueueProvider(),
          .channels = hub.methodChannels,
          .displayLauncher = hub.customerDisplayLauncher(),
          .clock = hub.clock(),
          .shifts = [&hub]() -> ShiftStore& { return hub.shiftStoreProvider(); },
          .display = [&hub]() -> LocalCustomerDisplayBridge& { return hub.customerDisplayBridgeProvider(); },
          .sound = [&hub]() -> PosSoundService& { return hub.posSoundServiceProvider(); },
          .background = [&hub]() -> TillScheduler& { return hub.tillSchedulerProvider(); },
          .ledger = [&hub]() -> StockLedger& { return hub.stockLedgerProvider(); },
          .levels = [&hub]() -> StockLevelStore& { return hub.stockLevelStoreProvider(); },
          .shelfSizes =
              [&preferences, &scheduler](std::optional<std::string> storeId) {
                // Each call makes a new store that the caller owns. An absent store id is passed
                // on as it is, not replaced by a default.
                return std::make_unique<DeviceShelfSizeStore>(preferences, scheduler, std::move(storeId));
              },
          .recordServiceRequest =
              [&hub](const ServiceRequestRecord& request) {
                TillStateAccess access = tillStateAccessOf(hub);
                appendServiceRequest(access, request);
              }};
}

TillSyncStores tillSyncStores(ShopServicesComposition& hub) {
  // All of these are functions, so showing the header runs none of the providers; a store is asked
  // for only when the sync reaches it.
  return {.promotions = [&hub]() -> PromotionStore& { return hub.promotionStoreProvider(); },
          .purchaseTax = [&hub]() -> PurchaseTaxStore& { return hub.purchaseTaxStoreProvider(); },
          .expenses = [&hub]() -> ExpenseStore& { return hub.expenseStoreProvider(); },
          .members = [&hub]() -> MemberStore& { return hub.memberStoreProvider(); },
          .staff = [&hub]() -> StaffStore& { return hub.staffStoreProvider(); }};
}

TillDeviceProbes tillDeviceProbes(ShopServicesComposition& hub) {
  // The device's configuration comes in with each call and is not remembered, so a check works on
  // the settings the header passes at that moment.
  return {
      .printer = [&hub](const PrinterDeviceConfig& c) { return hub.printerProbeProvider().check(c, false); },
      .niimbot =
          [&hub](const PrinterDeviceConfig& c) { return hub.niimbotStickerPrinterProvider().connectionStatus(c); },
      .bluetoothSticker =
          [&hub](const StickerPrinterConfig& c) { return hub.bluetoothStickerPrinterProvider().connectionStatus(c); },
      .cardReader = [&hub](const ThaiIdCardReaderConfig& c) { return hub.thaiIdCardReaderProvider().probe(c); }};
}

OpenCashDrawer tillOpenCashDrawer(ShopServicesComposition& hub, std::function<bool()> isDemoScope) {
  return [&hub, isDemoScope = std::move(isDemoScope)](const PrinterDeviceConfig& slipPrinter) {
    // The drawer service is made for each opening, with the transport looked up then. The demo
    // check is copied into it and not moved, because this function can be called again and needs
    // the check each time.
    return CashDrawerService(hub.escPosTransportProvider(), isDemoScope).open(slipPrinter);
  };
}

}  // namespace tamberlo
