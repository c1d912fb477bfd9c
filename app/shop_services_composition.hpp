#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shop_services_parts.hpp"
#include "core/receipts/receipt_number.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/till/till_priority.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/hub/held_bills.hpp"
#include "features/hub/member_store_holder.hpp"
#include "features/hub/till_cart_coupons.hpp"
#include "features/hub/till_sale_services.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/channel/method_channels.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/hardware/pcsc_api.hpp"
#include "services/hardware/thai_id_card_reader_service.hpp"
#include "services/members/member_event_list.hpp"
#include "services/notifications/notification_store.hpp"
#include "services/notifications/store_notification_log.hpp"
#include "services/notifications/system_notification_service.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "services/print/escpos/printer_probe.hpp"
#include "services/print/escpos/usb_esc_pos_service.hpp"
#include "services/print/member_cards/member_card_slip_printer.hpp"
#include "services/print/member_cards/member_points_slip_printer.hpp"
#include "services/print/receipts/payment_qr_picture.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/print/stickers/bluetooth_sticker_printer.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "services/promo/promotion_store.hpp"
#include "services/returns/sale_return_store.hpp"
#include "services/shift/shift_store.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sound/sound_devices.hpp"
#include "services/sound/sound_settings_controller.hpp"
#include "services/sound/thai_speech.hpp"
#include "services/staff/staff_store.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/stores/after_sales_store.hpp"
#include "services/stores/expense_store.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/sync/till_sync_state.hpp"
#include "services/tax/accounting_share_store.hpp"
#include "services/tax/purchase_tax_store.hpp"
#include "services/tax/service_contact_store.hpp"
#include "services/tax/tax_buyer_store.hpp"

namespace tamberlo {

class TillController;

// Told to the cashier when a sale's cloud upload or a wake flush gave up.
inline constexpr const char* kCloudSyncFlashMessage = "ซิงค์คลาวด์ยังไม่สำเร็จ — จะลองใหม่เมื่อออนไลน์";

// The till's shared state, built once at start-up and passed down. Settable
// holders are plain members; holders that make an object create it on first
// read and keep it for the run, unless a session change rebuilds it. All of
// it belongs to the loop thread.
class ShopServicesComposition : public TillSharedState {
 public:
  ShopServicesComposition(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                          Clock& clock, Logger& logger, ShopServicesParts parts = {});
  ~ShopServicesComposition();
  ShopServicesComposition(const ShopServicesComposition&) = delete;
  ShopServicesComposition& operator=(const ShopServicesComposition&) = delete;

  // The cloud the record stores use, and the sign-in accounts the staff
  // store mirrors into, when the hub was built without them; set once
  // before the stores are first read.
  void attachStoreCloud(StoreCloud cloud, ShopCloudSync& listSync, StaffStore::AccountStoreReader accounts);
  // The channels to a window host in this process; none answers on this
  // platform unless one registers.
  MethodChannels methodChannels;

  StaffStore& staffStoreProvider();
  ExpenseStore& expenseStoreProvider();
  StockWithdrawStore& stockWithdrawStoreProvider();
  AfterSalesStore& afterSalesStoreProvider();
  NotificationStore& notificationStoreProvider();
  SystemNotificationService& systemNotificationServiceProvider();
  // Logs through the notification store for the signed-in session.
  ShopNotificationLog& shopNotificationLogProvider();
  // Follow the session and the staff store.
  StateHolder<StaffPermissionSet>& staffPermissionsProvider();
  StateHolder<bool>& isShopOwnerProvider();

  // A new store for every session; the empty shop id without one. The
  // promotion store goes through the attached store cloud.
  PromotionStore& promotionStoreProvider();
  StateHolder<std::vector<Promotion>>& promotionsProvider();
  PurchaseTaxStore& purchaseTaxStoreProvider();
  StateHolder<std::vector<PurchaseTaxEntry>>& purchaseTaxProvider();
  TaxBuyerStore& taxBuyerStoreProvider();
  ServiceContactStore& serviceContactStoreProvider();
  // Made on first read, its hydration started then; one for the run.
  AccountingShareStore& accountingShareStoreProvider();

  // The member store's cloud, when the hub was built without it; to be
  // given before the store is first read.
  void useMemberCloud(MemberCloudHookup hookup) { memberCloud_ = std::move(hookup); }
  // The run's one member store; publishes the session shop's members and
  // histories into the three holders above and keeps them fresh.
  MemberStore& memberStoreProvider();
  MemberWriteTail& memberWriteTail() { return memberWriteTail_; }
  // Kept for the whole run, across sign-out and shop switches.
  HeldBillsNotifier& heldBillsProvider();
  // Goes through the attached store cloud.
  ShiftStore& shiftStoreProvider();
  SaleReturnStore& saleReturnStoreProvider();

  // The run's one queue of LAN printer jobs, and the one way to a printer.
  LanEscPosService& lanPrintersProvider();
  EscPosTransport& escPosTransportProvider();
  // Reads the settings current at each print.
  ReceiptPrinter& receiptPrinterProvider();
  // One slip per change of a member's points, through the transport.
  MemberPointsSlipPrinter& memberPointsSlipPrinterProvider();
  // Member cards as pictures on the slip printer, through the transport;
  // the card links come from the member cloud's hook-up.
  MemberCardSlipPrinter& memberCardSlipPrinterProvider();
  // The device checks of the till's status header.
  PrinterProbe& printerProbeProvider();
  // Both label printers over Bluetooth go through methodChannels and are
  // built as off Android: no host answers them on this platform.
  BluetoothStickerPrinter& bluetoothStickerPrinterProvider();
  NiimbotStickerPrinter& niimbotStickerPrinterProvider();
  // Price-tag PDFs to TSPL, ZPL, CPCL or ESC/POS label printers, through the
  // transport's per-printer queue.
  DirectStickerPrinter& directStickerPrinterProvider();
  // The PDF rasteriser the label printers render pages with.
  std::shared_ptr<const PdfPageSource> pdfPageSourceProvider() const { return pdfPages_; }
  // The smart-card operations behind the card reader; to be given before the reader
  // is first read. Without it the system's PC/SC service is asked.
  void usePcsc(std::shared_ptr<PcscApi> pcsc) { pcsc_ = std::move(pcsc); }
  // The TCP sockets of the LAN printers; to be given before a printer is
  // first reached. Without it Qt's sockets are used.
  void usePrinterSockets(PrinterSocketFactory sockets) { printerSockets_ = std::move(sockets); }
  // The one card-reader service of the run, for the signed-in shop.
  ThaiIdCardReaderService& thaiIdCardReaderProvider();
  // Shows the idle screen whenever the signed-in shop changes, and the
  // shop's new name or logo as soon as the settings carry them.
  LocalCustomerDisplayBridge& customerDisplayBridgeProvider();
  // The way to the customer display's own window.
  const CustomerDisplayLauncher& customerDisplayLauncher() const { return customerDisplay_; }

  // The device's sound settings, read from the store when first used.
  SoundSettingsController& soundSettingsProvider();
  // Reads the sound settings at every call.
  PosSoundService& posSoundServiceProvider();
  // The one speech engine of the process.
  ThaiSpeech& thaiSpeechProvider();

  // Kept through session changes: other shops' sales stay queued.
  MemorySaleQueue& saleQueueProvider();
  StockLedger& stockLedgerProvider();
  // The levels the ledger moved, kept across restarts.
  StockLevelStore& stockLevelStoreProvider();
  TillPriorityController& tillPriorityProvider();
  TillScheduler& tillSchedulerProvider();

  // The coupon reads of the cart, when the hub was built without them; to
  // be given before a coupon is applied.
  void useReceiptCoupons(TillCartCoupons coupons) { cartCoupons_ = std::move(coupons); }
  // The till's live cart, empty at its first read and kept through session
  // changes (sign-out clears it).
  TillController& tillCartProvider();

  // The run's one receipt-number issuer, with no counter at its first read.
  ReceiptNumberIssuer& receiptNumberIssuerProvider();
  // What a sale completion reaches beyond the hub; to be given before the
  // first sale.
  void useSaleServices(TillSaleServices services) { saleServices_ = std::move(services); }
  // Throws when none was given.
  const TillSaleServices& saleServices() const;
  Clock& clock() const { return clock_; }
  Scheduler& scheduler() const { return scheduler_; }
  Logger& logger() const { return logger_; }

 private:
  void onSessionChanged(const std::optional<StoreSession>& previous);
  void refreshRights();
  void openPromotionStore();
  void openPurchaseTaxStore();
  void onSettingsChanged(const ShopSettings& next);
  void onSchedulerError(const std::string& label, std::exception_ptr error);

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
  Clock& clock_;
  Logger& logger_;
  SoundDevices soundDevices_;
  CustomerDisplayLauncher customerDisplay_;

  std::optional<StoreSession> lastSession_;
  Subscription sessionWatch_;

  ShopCloudSync& listSync();
  const StoreCloud& storeCloud() const;

  std::optional<StoreCloud> storeCloud_;
  StaffStore::AccountStoreReader accountStore_;
  ShopCloudSync* listSync_ = nullptr;
  std::unique_ptr<ExpenseStore> expenseStore_;
  std::unique_ptr<StockWithdrawStore> stockWithdrawStore_;
  std::unique_ptr<AfterSalesStore> afterSalesStore_;
  UnansweredSystemNotificationBridge systemNotificationBridge_;
  std::unique_ptr<SystemNotificationService> systemNotifications_;
  std::unique_ptr<NotificationStore> notificationStore_;
  std::unique_ptr<StoreNotificationLog> notificationLog_;

  std::unique_ptr<StaffStore> staffStore_;
  Subscription staffWatch_;
  std::unique_ptr<StateHolder<StaffPermissionSet>> staffPermissions_;
  std::unique_ptr<StateHolder<bool>> isShopOwner_;

  std::unique_ptr<PromotionStore> promotionStore_;
  Subscription promotionWatch_;
  std::unique_ptr<StateHolder<std::vector<Promotion>>> promotions_;
  std::unique_ptr<PurchaseTaxStore> purchaseTaxStore_;
  Subscription purchaseTaxWatch_;
  std::unique_ptr<StateHolder<std::vector<PurchaseTaxEntry>>> purchaseTax_;
  std::unique_ptr<TaxBuyerStore> taxBuyerStore_;
  std::unique_ptr<ServiceContactStore> serviceContactStore_;
  std::unique_ptr<AccountingShareStore> accountingShareStore_;
  std::optional<MemberCloudHookup> memberCloud_;
  // The run's member writes, one at a time; outlives the store it is given to.
  MemberWriteTail memberWriteTail_;
  std::unique_ptr<MemberStoreHolder> memberStore_;
  std::unique_ptr<HeldBillsNotifier> heldBills_;
  std::function<Future<std::string>()> tillDeviceId_;
  std::unique_ptr<ShiftStore> shiftStore_;
  std::unique_ptr<SaleReturnStore> saleReturnStore_;

  std::unique_ptr<LanEscPosService> lanPrinters_;
  std::unique_ptr<EscPosTransport> transport_;
  PaymentQrPictureLoader paymentQrPictures_;
  std::unique_ptr<ReceiptPrinter> receiptPrinter_;
  std::unique_ptr<MemberPointsSlipPrinter> memberPointsSlips_;
  std::unique_ptr<MemberCardSlipPrinter> memberCardSlips_;
  UsbEscPosService usbPrinters_;
  std::unique_ptr<PrinterProbe> printerProbe_;
  std::shared_ptr<const PdfPageSource> pdfPages_;
  BluetoothStickerPrinter bluetoothStickerPrinter_{methodChannels, false};
  std::unique_ptr<NiimbotStickerPrinter> niimbotStickerPrinter_;
  std::unique_ptr<DirectStickerPrinter> directStickerPrinter_;
  std::shared_ptr<PcscApi> pcsc_;
  PrinterSocketFactory printerSockets_;
  std::unique_ptr<ThaiIdCardReaderService> cardReader_;
  std::unique_ptr<LocalCustomerDisplayBridge> bridge_;
  // What the display last heard of the settings: its pushes follow only
  // these, and the pictures of the rest are never copied here.
  struct DisplayBranding {
    std::string storeId;
    std::string shopName;
    std::optional<ShopSettings::Bytes> logoBytes;
  };
  DisplayBranding bridgeBranding_;
  Subscription settingsWatch_;

  std::unique_ptr<SoundSettingsController> soundSettings_;
  std::unique_ptr<ThaiSpeech> thaiSpeech_;
  std::unique_ptr<PosSoundService> posSound_;

  // Serialises the queue's commits and history writes.
  SaleHistoryLock saleHistory_;
  std::unique_ptr<MemorySaleQueue> saleQueue_;
  std::unique_ptr<StockLedger> stockLedger_;
  std::unique_ptr<StockLevelStore> stockLevelStore_;
  std::unique_ptr<TillPriorityController> tillPriority_;
  std::unique_ptr<TillSchedulerImpl> tillScheduler_;
  TillCartCoupons cartCoupons_;
  std::unique_ptr<ReceiptNumberIssuer> receiptNumberIssuer_;
  std::optional<TillSaleServices> saleServices_;
  // Last: it goes first, while the holders it reads are still there.
  std::unique_ptr<TillController> tillCart_;
};

}  // namespace tamberlo
