/*
 * Builds the till's long-lived services and wires them to one another. A provider method hands its
 * object what it depends on by calling other providers, so one read can build a whole chain: a
 * receipt printer brings up the transport, which brings up the LAN printer service. Session
 * changes arrive through one subscription, which refreshes the staff rights, reopens the promotion
 * and purchase-tax stores and blanks the customer display. Cloud parts have to be attached before
 * a store that needs them is read, because the lookups throw otherwise.
 */
#include "app/shop_services_composition.hpp"

#include "app/till_sale_ports.hpp"
#include "features/hub/staff_rights.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "niimbot_print/method_channel_niimbot_print.hpp"
#include "services/hardware/pcsc_lite.hpp"
#include "services/print/escpos/qt_printer_socket.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"

namespace tamberlo {

// The five references are kept but not owned, so whoever builds this must keep them alive until
// its destructor has finished. With the default empty parts it still constructs: stores that need
// the cloud then throw on first read until attachStoreCloud() has run, while the member store
// falls back to an offline hook-up.
ShopServicesComposition::ShopServicesComposition(Preferences& preferences, AccountDeletionLocalFence& fence,
                                                 Scheduler& scheduler, Clock& clock, Logger& logger,
                                                 ShopServicesParts parts)
    : preferences_(preferences),
      fence_(fence),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      soundDevices_(std::move(parts.sound)),
      customerDisplay_(std::move(parts.customerDisplay)),
      pdfPages_(std::make_shared<QtPdfPageSource>()) {
  if (parts.storeCloud) {
    attachStoreCloud(std::move(parts.storeCloud->cloud), parts.storeCloud->listSync,
                     std::move(parts.storeCloud->accounts));
  }
  memberCloud_ = std::move(parts.memberCloud);
  tillDeviceId_ = std::move(parts.tillDeviceId);
  paymentQrPictures_ = std::move(parts.paymentQrPictures);
  cartCoupons_ = std::move(parts.cartCoupons);
  // Subscribed last, once every part above is in place. The listener ignores its argument and
  // reads the holder instead: std::exchange stores the new session in lastSession_ and returns the
  // one before it. Going from shop A to shop B, lastSession_ becomes B and onSessionChanged()
  // receives A. The first change passes an empty session, as lastSession_ starts empty.
  sessionWatch_ = sessionProvider.listen([this](const std::optional<StoreSession>&) {
    auto previous = std::exchange(lastSession_, sessionProvider.value());
    onSessionChanged(previous);
  });
}

ShopServicesComposition::~ShopServicesComposition() {
  // The cart goes first because its callbacks reach the scheduler, the display bridge and the
  // sound service. Each is checked for null, since one that was never read was never made. The
  // members themselves are destroyed only after this body, in reverse order of declaration, so
  // every dispose() here runs while all the others still exist.
  if (tillCart_) tillCart_->dispose();
  if (tillScheduler_) tillScheduler_->dispose();
  if (bridge_) bridge_->dispose();
  if (posSound_) posSound_->dispose();
}

void ShopServicesComposition::onSessionChanged(const std::optional<StoreSession>& previous) {
  // Rights are brought up to date before the stores reopen, so whoever hears of a new promotion or
  // tax list already finds the new session's rights in the holders.
  refreshRights();
  // Only a store that was already open is reopened; one never read stays unmade and will pick up
  // the current shop on its first read. The reopening happens on every session change, even when
  // the shop id stays the same.
  if (promotionStore_) openPromotionStore();
  if (purchaseTaxStore_) openPurchaseTaxStore();
  auto storeOf = [](const std::optional<StoreSession>& s) { return s ? s->storeId : std::string(); };
  // Compares shop ids, not sessions, with no session counting as the empty id. A change from one
  // session of shop A to another leaves the customer's screen as it is, while signing out (A to
  // empty) or switching (A to B) pushes a default, idle snapshot.
  if (bridge_ && storeOf(previous) != sessionStoreId()) bridge_->pushLean(CustomerDisplaySnapshot{});
}

void ShopServicesComposition::attachStoreCloud(StoreCloud cloud, ShopCloudSync& listSync,
                                               StaffStore::AccountStoreReader accounts) {
  // Replaces any cloud given earlier but rebuilds no store that already exists. The list sync is
  // kept as a bare pointer, so it stays the caller's and must outlive the stores made from it.
  storeCloud_.emplace(std::move(cloud));
  listSync_ = &listSync;
  accountStore_ = std::move(accounts);
}

ShopCloudSync& ShopServicesComposition::listSync() {
  if (!listSync_) throw std::logic_error("the record stores' cloud is not attached");
  return *listSync_;
}

// The pattern the other list stores share. listSync() is evaluated before anything is assigned, so
// when it throws the pointer stays null and a read after attaching succeeds. The store is assigned
// before hydrate() runs, so a read made during hydration gets this same store instead of building
// a second one.
ExpenseStore& ShopServicesComposition::expenseStoreProvider() {
  if (!expenseStore_) {
    expenseStore_ = std::make_unique<ExpenseStore>(preferences_, fence_, listSync(), clock_, logger_);
    expenseStore_->hydrate();
  }
  return *expenseStore_;
}

StockWithdrawStore& ShopServicesComposition::stockWithdrawStoreProvider() {
  if (!stockWithdrawStore_) {
    stockWithdrawStore_ = std::make_unique<StockWithdrawStore>(preferences_, fence_, listSync(), clock_, logger_);
    stockWithdrawStore_->hydrate();
  }
  return *stockWithdrawStore_;
}

AfterSalesStore& ShopServicesComposition::afterSalesStoreProvider() {
  if (!afterSalesStore_) {
    afterSalesStore_ = std::make_unique<AfterSalesStore>(preferences_, fence_, listSync(), clock_, logger_);
    afterSalesStore_->hydrate();
  }
  return *afterSalesStore_;
}

SystemNotificationService& ShopServicesComposition::systemNotificationServiceProvider() {
  if (!systemNotifications_) {
    systemNotifications_ = std::make_unique<SystemNotificationService>(preferences_, systemNotificationBridge_);
  }
  return *systemNotifications_;
}

NotificationStore& ShopServicesComposition::notificationStoreProvider() {
  if (!notificationStore_) {
    notificationStore_ = std::make_unique<NotificationStore>(preferences_, fence_, listSync(),
                                                             systemNotificationServiceProvider(), clock_, logger_);
    notificationStore_->hydrate();
  }
  return *notificationStore_;
}

ShopNotificationLog& ShopServicesComposition::shopNotificationLogProvider() {
  if (!notificationLog_) {
    // Both dependencies are passed as callbacks: the session is read at the moment the log asks
    // for it, and the notification store, which needs the attached cloud, is only made when the
    // log first reaches for it.
    notificationLog_ =
        std::make_unique<StoreNotificationLog>([this] { return sessionProvider.value(); },
                                               [this]() -> NotificationStore& { return notificationStoreProvider(); });
  }
  return *notificationLog_;
}

StaffStore& ShopServicesComposition::staffStoreProvider() {
  if (!staffStore_) {
    // Takes the optional cloud itself instead of going through storeCloud(), so the staff store
    // can be made with no cloud attached, where the other record stores would throw.
    staffStore_ =
        std::make_unique<StaffStore>(preferences_, fence_, scheduler_, clock_, logger_, accountStore_, storeCloud_);
    // Listens before hydrating, so changes told while loading reach the rights holders.
    // refreshRights() calls back into this provider, which is harmless because staffStore_ is
    // already set and is simply returned.
    staffWatch_ = staffStore_->listen([this] { refreshRights(); });
    staffStore_->hydrate();
  }
  return *staffStore_;
}

void ShopServicesComposition::refreshRights() {
  // Updates only the holders somebody has read. An unread holder computes its own first value
  // later, so a session change does not create the staff store just for this.
  if (staffPermissions_) staffPermissions_->set(staffPermissionsOf(sessionProvider.value(), staffStoreProvider()));
  if (isShopOwner_) isShopOwner_->set(isShopOwnerOf(sessionProvider.value(), staffStoreProvider()));
}

StateHolder<StaffPermissionSet>& ShopServicesComposition::staffPermissionsProvider() {
  if (!staffPermissions_) {
    // The staff store is made and its hydration started before the rights are worked out from it.
    // Whatever the store loads afterwards arrives through its watch and refreshRights().
    staffPermissions_ = std::make_unique<StateHolder<StaffPermissionSet>>(
        staffPermissionsOf(sessionProvider.value(), staffStoreProvider()));
  }
  return *staffPermissions_;
}

StateHolder<bool>& ShopServicesComposition::isShopOwnerProvider() {
  if (!isShopOwner_) {
    isShopOwner_ = std::make_unique<StateHolder<bool>>(isShopOwnerOf(sessionProvider.value(), staffStoreProvider()));
  }
  return *isShopOwner_;
}

const StoreCloud& ShopServicesComposition::storeCloud() const {
  if (!storeCloud_) throw std::logic_error("the record stores' cloud is not attached");
  return *storeCloud_;
}

void ShopServicesComposition::openPromotionStore() {
  // Cancelled before the old store is disposed, so nothing it reports on its way out can be
  // published as the new shop's rules.
  promotionWatch_.cancel();
  // The old shop's watch, timer and running sync stop before it goes.
  if (promotionStore_) promotionStore_->dispose();
  promotionStore_ = std::make_unique<PromotionStore>(
      sessionStoreId(), storeCloud(), EntryStoreServices{preferences_, fence_, scheduler_, clock_, logger_});
  // Made once and refilled for each shop, so a reference from promotionsProvider() and its
  // listeners survive a session change. A reference from promotionStoreProvider() does not: the
  // old store is destroyed by the assignment above and has to be asked for again.
  if (!promotions_) promotions_ = std::make_unique<StateHolder<std::vector<Promotion>>>();
  // Every change the store tells goes out whole: a rule's equality leaves
  // out fields the re-pricing reads (a bundle price, a ladder, a window).
  const auto publish = [this] {
    // Returning true from modify() marks the list as changed without any comparison. The callback
    // goes through promotionStore_, so it reads whichever store is current when it runs.
    promotions_->modify([this](std::vector<Promotion>& rules) {
      rules = promotionStore_->items();
      return true;
    });
  };
  promotionWatch_ = promotionStore_->listen(publish);
  // The new shop's list replaces the old one at once, before it loads.
  publish();
  promotionStore_->hydrate();
}

PromotionStore& ShopServicesComposition::promotionStoreProvider() {
  if (!promotionStore_) openPromotionStore();
  return *promotionStore_;
}

StateHolder<std::vector<Promotion>>& ShopServicesComposition::promotionsProvider() {
  // Called for its side effect: opening the store is what creates promotions_, so the pointer is
  // never null on the next line.
  promotionStoreProvider();
  return *promotions_;
}

void ShopServicesComposition::openPurchaseTaxStore() {
  // Follows the same order as openPromotionStore(): cancel the watch, dispose the old store, build
  // the new one, listen, publish, hydrate. Listening before hydrate() matters, because entries
  // that load later reach the holder only through this watch.
  purchaseTaxWatch_.cancel();
  // The old shop's watch, timer and running sync stop before it goes.
  if (purchaseTaxStore_) purchaseTaxStore_->dispose();
  purchaseTaxStore_ = std::make_unique<PurchaseTaxStore>(
      sessionStoreId(), storeCloud(), EntryStoreServices{preferences_, fence_, scheduler_, clock_, logger_});
  if (!purchaseTax_) purchaseTax_ = std::make_unique<StateHolder<std::vector<PurchaseTaxEntry>>>();
  purchaseTaxWatch_ = purchaseTaxStore_->listen([this] { purchaseTax_->set(purchaseTaxStore_->items()); });
  // The new shop's list replaces the old one at once, before it loads.
  purchaseTax_->set(purchaseTaxStore_->items());
  purchaseTaxStore_->hydrate();
}

PurchaseTaxStore& ShopServicesComposition::purchaseTaxStoreProvider() {
  if (!purchaseTaxStore_) openPurchaseTaxStore();
  return *purchaseTaxStore_;
}

StateHolder<std::vector<PurchaseTaxEntry>>& ShopServicesComposition::purchaseTaxProvider() {
  purchaseTaxStoreProvider();
  return *purchaseTax_;
}

TaxBuyerStore& ShopServicesComposition::taxBuyerStoreProvider() {
  if (!taxBuyerStore_) {
    taxBuyerStore_ = std::make_unique<TaxBuyerStore>(preferences_, fence_, listSync(), clock_, logger_);
    taxBuyerStore_->hydrate();
  }
  return *taxBuyerStore_;
}

ServiceContactStore& ShopServicesComposition::serviceContactStoreProvider() {
  if (!serviceContactStore_) {
    serviceContactStore_ = std::make_unique<ServiceContactStore>(preferences_, fence_, listSync(), clock_, logger_);
    serviceContactStore_->hydrate();
  }
  return *serviceContactStore_;
}

AccountingShareStore& ShopServicesComposition::accountingShareStoreProvider() {
  if (!accountingShareStore_) {
    // Fetched before the store is built, so without an attached cloud this throws and leaves the
    // holder empty for a later try. Only four pieces of the cloud are handed on, and unlike the
    // promotion store this one is not reopened on a session change.
    const StoreCloud& cloud = storeCloud();
    accountingShareStore_ = std::make_unique<AccountingShareStore>(
        preferences_, fence_, scheduler_, clock_, logger_,
        AccountingShareCloud{cloud.documents, cloud.retry, cloud.scope, cloud.appExists});
    accountingShareStore_->hydrate();
  }
  return *accountingShareStore_;
}

MemberStore& ShopServicesComposition::memberStoreProvider() {
  if (!memberStore_) {
    // value_or() copies the hook-up, so the moves below empty the copy and not memberCloud_. That
    // matters because memberCardSlipPrinterProvider() may read preparePointCard from memberCloud_
    // later. With no hook-up given, the offline one is used.
    MemberCloudHookup cloud = memberCloud_.value_or(offlineMemberCloud());
    auto store = std::make_unique<MemberStore>(preferences_, fence_, scheduler_, clock_, logger_,
                                               std::move(cloud.operations), memberWriteTail_);
    // The holder takes ownership of the store and gets the shared-state holders it publishes into.
    // The write tail passed to the store is a member declared before memberStore_, so it is
    // destroyed after it.
    memberStore_ = std::make_unique<MemberStoreHolder>(
        std::move(store),
        MemberStoreHolder::Targets{sessionProvider, membersProvider, memberPointsHistoryProvider,
                                   memberCreditHistoryProvider},
        std::move(cloud.watchPending), scheduler_, logger_);
  }
  return memberStore_->store();
}

HeldBillsNotifier& ShopServicesComposition::heldBillsProvider() {
  if (!heldBills_) heldBills_ = std::make_unique<HeldBillsNotifier>();
  return *heldBills_;
}

ShiftStore& ShopServicesComposition::shiftStoreProvider() {
  if (!shiftStore_) {
    shiftStore_ = std::make_unique<ShiftStore>(preferences_, fence_, listSync(), clock_, logger_, tillDeviceId_);
    shiftStore_->hydrate();
  }
  return *shiftStore_;
}

SaleReturnStore& ShopServicesComposition::saleReturnStoreProvider() {
  if (!saleReturnStore_) {
    const StoreCloud& cloud = storeCloud();
    saleReturnStore_ =
        std::make_unique<SaleReturnStore>(FirestoreReturnDatabase(cloud.documents, cloud.retry, cloud.appExists),
                                          cloud.scope, fence_, preferences_, clock_);
  }
  return *saleReturnStore_;
}

LanEscPosService& ShopServicesComposition::lanPrintersProvider() {
  if (!lanPrinters_) {
    // Fills in Qt sockets only when no factory was given, so one set through usePrinterSockets()
    // before the first read wins. A factory is passed, not a socket, so the service can open a new
    // connection whenever it needs one.
    if (!printerSockets_) printerSockets_ = [] { return std::make_unique<QtPrinterSocket>(); };
    lanPrinters_ = std::make_unique<LanEscPosService>(scheduler_, printerSockets_);
  }
  return *lanPrinters_;
}

PrinterProbe& ShopServicesComposition::printerProbeProvider() {
  if (!printerProbe_) printerProbe_ = std::make_unique<PrinterProbe>(lanPrintersProvider(), usbPrinters_);
  return *printerProbe_;
}

BluetoothStickerPrinter& ShopServicesComposition::bluetoothStickerPrinterProvider() { return bluetoothStickerPrinter_; }

NiimbotStickerPrinter& ShopServicesComposition::niimbotStickerPrinterProvider() {
  if (!niimbotStickerPrinter_) {
    auto plugin =
        std::make_shared<NiimbotPrint>(std::make_shared<MethodChannelNiimbotPrint>(methodChannels),
                                       std::make_shared<AdapterBluetoothHelper>(scheduler_, nullptr),
                                       std::make_shared<NoBluetoothPermissions>(), LogHelper(logger_, scheduler_));
    niimbotStickerPrinter_ = std::make_unique<NiimbotStickerPrinter>(scheduler_, std::move(plugin), pdfPages_, false);
  }
  return *niimbotStickerPrinter_;
}

DirectStickerPrinter& ShopServicesComposition::directStickerPrinterProvider() {
  if (!directStickerPrinter_) {
    // Prints through the same transport as the receipts and slips, so label jobs and receipt jobs
    // share its queues instead of opening rival connections to one printer.
    directStickerPrinter_ = std::make_unique<DirectStickerPrinter>(
        scheduler_, bluetoothStickerPrinter_, pdfPages_, DirectStickerPrinter::writeThrough(escPosTransportProvider()));
  }
  return *directStickerPrinter_;
}

ThaiIdCardReaderService& ShopServicesComposition::thaiIdCardReaderProvider() {
  if (!cardReader_) {
    if (!pcsc_) pcsc_ = std::make_shared<PcscLite>();
    // The shop id is passed as a callback, so the single reader service follows shop switches
    // without being rebuilt.
    cardReader_ = std::make_unique<ThaiIdCardReaderService>(scheduler_, pcsc_, [this] { return sessionStoreId(); });
  }
  return *cardReader_;
}

EscPosTransport& ShopServicesComposition::escPosTransportProvider() {
  if (!transport_) transport_ = std::make_unique<EscPosTransport>(lanPrintersProvider());
  return *transport_;
}

MemberCardSlipPrinter& ShopServicesComposition::memberCardSlipPrinterProvider() {
  if (!memberCardSlips_) {
    // Falls back to the offline function in two cases: no member cloud at all, or a cloud whose
    // preparePointCard is empty. The function is copied out, so moving it into the printer leaves
    // memberCloud_ intact.
    auto prepare = memberCloud_ ? memberCloud_->preparePointCard : nullptr;
    if (!prepare) prepare = offlineMemberCloud().preparePointCard;
    memberCardSlips_ =
        std::make_unique<MemberCardSlipPrinter>(sendThrough(escPosTransportProvider()), std::move(prepare), scheduler_);
  }
  return *memberCardSlips_;
}

MemberPointsSlipPrinter& ShopServicesComposition::memberPointsSlipPrinterProvider() {
  if (!memberPointsSlips_) {
    memberPointsSlips_ = std::make_unique<MemberPointsSlipPrinter>(sendThrough(escPosTransportProvider()), scheduler_);
  }
  return *memberPointsSlips_;
}

ReceiptPrinter& ShopServicesComposition::receiptPrinterProvider() {
  if (!receiptPrinter_) {
    receiptPrinter_ = createReceiptPrinter([this] { return shopSettingsProvider.value(); },
                                           ReceiptPrinterDevices{.send = sendThrough(escPosTransportProvider()),
                                                                 .scheduler = &scheduler_,
                                                                 .paymentQrPicture = paymentQrPictures_});
  }
  return *receiptPrinter_;
}

LocalCustomerDisplayBridge& ShopServicesComposition::customerDisplayBridgeProvider() {
  if (!bridge_) {
    bridge_ =
        std::make_unique<LocalCustomerDisplayBridge>(preferences_, fence_, scheduler_, clock_, logger_, methodChannels);
    const ShopSettings& settings = shopSettingsProvider.value();
    // Records the current branding before listening, so a later settings change that touches none
    // of these three fields is recognised as no change and pushes nothing.
    bridgeBranding_ = {.storeId = settings.storeId, .shopName = settings.shopName, .logoBytes = settings.logoBytes};
    settingsWatch_ = shopSettingsProvider.listen([this](const ShopSettings& next) { onSettingsChanged(next); });
  }
  return *bridge_;
}

void ShopServicesComposition::onSettingsChanged(const ShopSettings& next) {
  DisplayBranding& last = bridgeBranding_;
  // Both comparisons have to be made before the assignments below, because last refers to
  // bridgeBranding_ itself and would afterwards always match next.
  const bool sameStore = last.storeId == next.storeId;
  const bool sameLogo = last.logoBytes == next.logoBytes;
  if (sameStore && last.shopName == next.shopName && sameLogo) return;
  last.storeId = next.storeId;
  last.shopName = next.shopName;
  // The logo bytes are copied only when they differ, so renaming a shop does not copy its picture
  // again.
  if (!sameLogo) last.logoBytes = next.logoBytes;
  const CustomerDisplaySnapshot idle;
  // Within one shop the current screen is kept and only rebranded: renaming shop A in the middle
  // of a sale leaves the cart showing under the new name. When the settings move from shop A to
  // shop B, the idle snapshot is used instead, so A's cart never appears under B's branding.
  const CustomerDisplaySnapshot& base = sameStore ? bridge_->current() : idle;
  bridge_->pushLean(base.withShopBranding(next));
}

SoundSettingsController& ShopServicesComposition::soundSettingsProvider() {
  if (!soundSettings_) {
    soundSettings_ = std::make_unique<SoundSettingsController>(preferences_, logger_);
    soundSettings_->hydrate();
  }
  return *soundSettings_;
}

ThaiSpeech& ShopServicesComposition::thaiSpeechProvider() {
  if (!thaiSpeech_) thaiSpeech_ = std::make_unique<ThaiSpeech>(scheduler_, logger_, soundDevices_.makeEngine);
  return *thaiSpeech_;
}

PosSoundService& ShopServicesComposition::posSoundServiceProvider() {
  if (!posSound_) {
    // The settings are read through a callback, so a changed setting counts from the next sound on
    // without rebuilding the service.
    posSound_ = std::make_unique<PosSoundService>([this] { return soundSettingsProvider().value(); },
                                                  soundDevices_.makePlayer, thaiSpeechProvider(), scheduler_, logger_);
  }
  return *posSound_;
}

MemorySaleQueue& ShopServicesComposition::saleQueueProvider() {
  if (!saleQueue_) {
    saleQueue_ = std::make_unique<MemorySaleQueue>(preferences_, fence_, scheduler_, clock_, logger_, saleHistory_);
    // Loads every shop's sales; the code only names the first shop of the run.
    auto storeId = sessionStoreId();
    // With nobody signed in the shop id is empty and the fixed code is passed instead, so
    // hydrate() never receives an empty one.
    saleQueue_->hydrate(storeId.empty() ? "store_live" : storeId);
  }
  return *saleQueue_;
}

StockLedger& ShopServicesComposition::stockLedgerProvider() {
  if (!stockLedger_) {
    // Looks the product up in the catalog index current at each call. The index returns a pointer,
    // null for an unknown id; the product is copied out so the ledger does not depend on how long
    // that pointer stays valid, and null becomes an empty optional.
    stockLedger_ = std::make_unique<StockLedger>([this](const std::string& productId) -> std::optional<Product> {
      const Product* product = catalog.catalogIndexProvider().byId(productId);
      return product ? std::optional<Product>(*product) : std::nullopt;
    });
  }
  return *stockLedger_;
}

StockLevelStore& ShopServicesComposition::stockLevelStoreProvider() {
  if (!stockLevelStore_) stockLevelStore_ = std::make_unique<StockLevelStore>(preferences_, scheduler_, clock_);
  return *stockLevelStore_;
}

TillPriorityController& ShopServicesComposition::tillPriorityProvider() {
  if (!tillPriority_) tillPriority_ = std::make_unique<TillPriorityController>(scheduler_);
  return *tillPriority_;
}

TillScheduler& ShopServicesComposition::tillSchedulerProvider() {
  if (!tillScheduler_) {
    tillScheduler_ = std::make_unique<TillSchedulerImpl>(
        scheduler_, tillPriorityProvider(),
        [this](const std::string& label, std::exception_ptr error) { onSchedulerError(label, error); });
  }
  return *tillScheduler_;
}

TillController& ShopServicesComposition::tillCartProvider() {
  if (!tillCart_) {
    // Reads the coupons through the holder, so a store given later still counts.
    TillCartCoupons coupons{.validateForRedeem =
                                [this](std::string code, bool isMember, std::string shop, double amount) {
                                  // Checked at the moment of use, so the cart can be built and
                                  // sell without coupons. Calling an empty std::function would
                                  // throw std::bad_function_call; this error says what was not
                                  // attached.
                                  if (!cartCoupons_.validateForRedeem)
                                    throw std::logic_error("the receipt coupons are not attached");
                                  return cartCoupons_.validateForRedeem(std::move(code), isMember, std::move(shop),
                                                                        amount);
                                },
                            .lookup =
                                [this](std::string shop, std::string code) {
                                  if (!cartCoupons_.lookup)
                                    throw std::logic_error("the receipt coupons are not attached");
                                  return cartCoupons_.lookup(std::move(shop), std::move(code));
                                }};
    // Each entry asks its provider when called, so a helper such as the display bridge or the
    // sound service is made by the first call that needs it. The lambdas capture this, which holds
    // because the cart is the last member declared and so the first destroyed.
    TillCartReach reach{
        .rights = [this]() -> const StaffPermissionSet& { return staffPermissionsProvider().value(); },
        .promotions = [this]() -> const std::vector<Promotion>& { return promotionsProvider().value(); },
        .priority = [this]() -> TillPriorityController& { return tillPriorityProvider(); },
        .tillScheduler = [this]() -> TillScheduler& { return tillSchedulerProvider(); },
        .display = [this]() -> LocalCustomerDisplayBridge& { return customerDisplayBridgeProvider(); },
        .beep = [this](PosSoundEvent event) { posSoundServiceProvider().play(event); }};
    tillCart_ = std::make_unique<TillController>(TillCartParts{.shared = *this,
                                                               .reach = std::move(reach),
                                                               .coupons = std::move(coupons),
                                                               .sale = tillSalePorts(*this),
                                                               .scheduler = scheduler_,
                                                               .clock = clock_,
                                                               .logger = logger_});
  }
  return *tillCart_;
}

// Matches by prefix and does not look at the exception. "wake.flush" raises the message, "wake"
// without its dot does not, and "postpay.cloud" matches with or without anything after it. Callers
// that name scheduler jobs therefore decide by the label whether the cashier hears of a failure.
void ShopServicesComposition::onSchedulerError(const std::string& label, std::exception_ptr) {
  // Only cloud work that gave up is told to the cashier; other labels are dropped.
  if (label.starts_with("postpay.cloud") || label.starts_with("wake.")) {
    tillFlashMessageProvider.set(std::string(kCloudSyncFlashMessage));
  }
}

ReceiptNumberIssuer& ShopServicesComposition::receiptNumberIssuerProvider() {
  if (!receiptNumberIssuer_) receiptNumberIssuer_ = std::make_unique<ReceiptNumberIssuer>(preferences_);
  return *receiptNumberIssuer_;
}

const TillSaleServices& ShopServicesComposition::saleServices() const {
  if (!saleServices_) throw std::logic_error("the sale services are not attached");
  return *saleServices_;
}

}  // namespace tamberlo
