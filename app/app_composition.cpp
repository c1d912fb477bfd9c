#include "app/app_composition.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <filesystem>

#include "app/app_router.hpp"
#include "app/icon_font.hpp"
#include "app/main_window_frame.hpp"
#include "app/quit_on_close.hpp"
#include "app/session_bootstrap.hpp"
#include "app/startup_order.hpp"
#include "app/tamberlo_app.hpp"
#include "app/thai_locale.hpp"
#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/router/customer_display_launch.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/bookkeeping/accounting_share_page.hpp"
#include "features/admin/bookkeeping/admin_expenses_page.hpp"
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"
#include "features/admin/catalog/admin_products_page.hpp"
#include "features/admin/catalog/products_stock_hub_page.hpp"
#include "features/admin/contacts/admin_service_contacts_page.hpp"
#include "features/admin/contacts/admin_tax_buyers_page.hpp"
#include "features/admin/contacts/service_contact_picker.hpp"
#include "features/admin/members/admin_members_page.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "features/admin/members/settings_points_page.hpp"
#include "features/admin/notifications/admin_notifications_page.hpp"
#include "features/admin/price_tags/admin_price_tags_page.hpp"
#include "features/admin/price_tags/price_check_setup_page.hpp"
#include "features/admin/price_tags/settings_price_tag_form_page.hpp"
#include "features/admin/promotions/promotions_page.hpp"
#include "features/admin/promotions/settings_coupon_page.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/coupons/admin_coupon_report_page.hpp"
#include "features/admin/reports/sales/admin_sales_dashboard_page.hpp"
#include "features/admin/reports/sales/admin_sales_overview_page.hpp"
#include "features/admin/reports/sales/admin_sales_profit_page.hpp"
#include "features/admin/reports/shop_report/admin_shop_report_page.hpp"
#include "features/admin/reports/shop_services/admin_shop_services_report_page.hpp"
#include "features/admin/reports/tax/admin_sales_tax_report_page.hpp"
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"
#include "features/admin/settings/devices/settings_customer_display_page.hpp"
#include "features/admin/settings/devices/settings_printers_page.hpp"
#include "features/admin/settings/devices/settings_sound_page.hpp"
#include "features/admin/settings/payments/settings_payments_page.hpp"
#include "features/admin/settings/shop/online_order_settings_page.hpp"
#include "features/admin/settings/shop/settings_couriers_page.hpp"
#include "features/admin/settings/shop/settings_location_page.hpp"
#include "features/admin/settings/shop/settings_service_fees_page.hpp"
#include "features/admin/settings/shop/settings_shop_page.hpp"
#include "features/admin/shell/admin_page.hpp"
#include "features/admin/shell/settings_redirect_page.hpp"
#include "features/admin/staff/admin_staff_page.hpp"
#include "features/admin/staff/cloud_owner_pin_update.hpp"
#include "features/admin/stock/expiry_report_page.hpp"
#include "features/admin/stock/pack_stock_page.hpp"
#include "features/admin/stock/stock_count_page.hpp"
#include "features/admin/stock/stock_withdraw_page.hpp"
#include "features/admin/stock/sunk_cost_page.hpp"
#include "features/admin/support/system_support_page.hpp"
#include "features/auth/account_privacy_page.hpp"
#include "features/customer_display/member_join_qr_dialog.hpp"
#include "features/share/accounting_share_viewer_page.hpp"
#include "features/share/member_join_page.hpp"
#include "features/share/price_check_page.hpp"
#include "features/till/header/till_cash_drawer.hpp"
#include "features/till/history/sale_return_page.hpp"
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
#include "platform/crypto/secure_random.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/owner_only_folder.hpp"
#include "platform/storage/store_open_failure.hpp"
#include "services/payments/bootstrap_edc_terminals.hpp"
#include "services/print/member_cards/member_card_pdf.hpp"
#include "services/sound/qt_clip_player.hpp"
#include "services/sound/qt_speech_engine.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/scan/till_scan_sheet.hpp"
#include "ui/system/file_dialog_image_picker.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr const char* kCustomerDisplayTitle = "TAMBERLO · จอลูกค้า";

// A payment settings page pushed over another one pops; on its own it
// returns to the back office.
std::function<void()> paymentSettingsBack(AppRouter* router, std::function<void(const std::string&)> go) {
  return [router, go = std::move(go)] {
    if (router->navigator().canPop()) {
      router->navigator().maybePop();
    } else {
      go("/admin");
    }
  };
}

// This desktop host hands the application no initial route.
const std::string kPlatformInitialRoute = "/";

// Without coordinators: this deployment offers no in-app account deletion.
void pushAccountPrivacy(QWidget* from, UrlLauncher& launcher, TillProviders& hub, AuthPages::Go go) {
  if (PosNavigator* navigator = PosNavigator::of(from)) {
    navigator->push(new AccountPrivacyPage(
        {.launcher = launcher, .session = hub.sessionProvider, .backToLogin = [go] { go("/login"); }}));
  }
}

std::string appSupportFile(const AppSupportDirectory& appSupport, const char* name) {
  return (appSupport.path() / name).string();
}

// The shop's files are its own: the folder and everything in it is made
// and kept readable by this user alone.
AppSupportDirectory ownerOnlyDataFolder(AppSupportDirectory appSupport, Logger& logger) {
  try {
    makeOwnerOnlyFolder(appSupport.path());
  } catch (const FileSystemError& error) {
    logger.debug(std::string("Data folder not made owner-only: ") + error.what());
  }
  return appSupport;
}

// Sale and member rows are read from the file when needed, never kept
// twice: their stores hold them.
std::unique_ptr<SqlitePreferences> openShopPreferences(const AppSupportDirectory& appSupport, Logger& logger) {
  auto preferences = std::make_unique<SqlitePreferences>(
      appSupportFile(appSupport, "preferences.sqlite"), logger, std::chrono::seconds(5),
      std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix), std::string(pref_keys::kMemberRowPrefix),
                               std::string(pref_keys::kMemberPointsRowPrefix),
                               std::string(pref_keys::kMemberCreditRowPrefix)});
  if (preferences->openFailure()) throw StoreOpenError(*preferences->openFailure());
  return preferences;
}

// The deployment settings name no cloud project yet, so the cloud client
// stays off and start-up says so in one debug line.
CloudOptions deploymentCloudOptions() { return {}; }

SessionRestoreSources restoreSources(SessionPersistence& sessions, TillProviders& hub,
                                     ShopSettingsComposition& shopSettings) {
  return {
      .loadShop = [&sessions] { return sessions.loadShop(); },
      .loadSuperAdmin = [&sessions] { return sessions.loadSuperAdmin(); },
      .hydrateShopSettings =
          [&shopSettings](const StoreSession& session) { return shopSettings.hydrateShopSettings(session); },
      .warmupNotifications = [&hub] { return hub.systemNotificationServiceProvider().warmup(); },
  };
}

// The counter services' saved contacts and the till's ID card reader.
ShopServicesHooks counterServiceHooks(TillProviders& hub) {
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

AppComposition::AppComposition(QString assetsRoot, AppSupportDirectory appSupport)
    : assets_(std::move(assetsRoot)),
      appSupport_(ownerOnlyDataFolder(std::move(appSupport), logger_)),
      preferencesFile_(openShopPreferences(appSupport_, logger_)),
      preferences_(*preferencesFile_),
      cloudStore_(scheduler_, appSupportFile(appSupport_, "cloud.sqlite"), EmbeddedStoreThread::Worker),
      scopeStorage_(appSupport_, kLocalShopScopeMarkers, secureRandomBytes, scheduler_),
      fenceStorage_(appSupport_, kAccountDeletionFenceMarkers, secureRandomBytes, scheduler_),
      scope_(scopeStorage_),
      fence_(fenceStorage_, scope_, scheduler_),
      migration_(preferences_, fence_, logger_),
      cloudClient_(cloudStore_),
      cloud_(cloudApp_, cloudClient_.appCheck(), scheduler_, logger_, deploymentCloudOptions()),
      cloudRetry_(scheduler_, logger_, scope_, ordinaryJitterSource()),
      beamBolt_(cloudClient_.kit(), scope_, preferences_, fence_, scheduler_),
      edcSettings_({.preferences = preferences_,
                    .fence = fence_,
                    .cloud = cloudClient_.kit(),
                    .cloudApp = cloudApp_,
                    .retry = cloudRetry_,
                    .clock = clock_,
                    .logger = logger_}),
      edcCharges_(edcSettings_, edcTerminals_, [this] { bootstrapEdcTerminals(); }),
      shopPassword_(ShopPasswordAuthService::cloudSteps(cloudClient_.auth(), cloudClient_.functions()), scope_,
                    scheduler_),
      sessions_({.preferences = preferences_,
                 .fence = fence_,
                 .deviceScope = deviceScope_,
                 .scheduler = scheduler_,
                 .clock = clock_,
                 .logger = logger_,
                 .initializeCloud = [this] { return cloud_.initializeFirebase(); },
                 .auth = cloudClient_.auth(),
                 .shopPassword = shopPassword_}),
      fileDialogs_(scheduler_, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                   [this] { return window_.get(); }),
      cloudAccess_(cloud_, cloudClient_.auth(), scheduler_),
      shopCloudSync_(recordCloud()),
      hub_(preferences_, fence_, scheduler_, clock_, logger_,
           SoundDevices{.makePlayer = qtClipPlayerFactory(assets_.root().toStdString() + "/assets"),
                        .makeEngine = qtSpeechEngineFactory()}),
      pdfPrintDialog_([this] { return window_.get(); }, scheduler_, hub_.pdfPageSourceProvider()),
      receiptCoupons_(preferences_, storeCloud()),
      paymentQrs_(preferences_, fence_, logger_),
      merchantQrs_(preferences_, fence_, paymentQrs_),
      memberCloud_({.documents = cloudClient_.documents(),
                    .retry = cloudRetry_,
                    .scope = scope_,
                    .scheduler = scheduler_,
                    .clock = clock_,
                    .logger = logger_,
                    .cloudAvailable = [this] { return cloud_.appExists(); },
                    .ensureAppCheckReady = [this] { return cloud_.ensureAppCheckReady(); }},
                   preferences_),
      customerDisplays_(hub_, scheduler_, clock_, assets_, paymentQrs_, [this] { return window_.get(); }),
      shopSettings_(preferences_, recordCloud(), appSupport_, deviceScope_, hub_, sessions_,
                    [this] { return &auth_->accounts(); }),
      saleCompletion_({.cloud = recordCloud(),
                       .beamBolt = beamBolt_,
                       .stations = shopSettings_.stations(),
                       .coupons = receiptCoupons_,
                       .hub = hub_,
                       .preferences = preferences_}),
      tillMenus_(preferences_, scheduler_),
      priceChecks_(
          cloudClient_.functions(), cloudClient_.documents(), [this] { return cloud_.appExists(); }, scope_,
          scheduler_) {
  auth_ = std::make_unique<AuthComposition>(AuthCompositionParts{.preferences = preferences_,
                                                                 .cloud = recordCloud(),
                                                                 .listSync = shopCloudSync_,
                                                                 .auth = cloudClient_.auth(),
                                                                 .shopPassword = shopPassword_,
                                                                 .protector = shopSettings_.protector(),
                                                                 .hub = hub_,
                                                                 .settings = shopSettings_.hydration(),
                                                                 .sessions = sessions_,
                                                                 .launcher = urlLauncher_,
                                                                 .assets = assets_});
  shopSettings_.hydration().loaders().shopReceiptCouponLoaderProvider = receiptCoupons_.settingsLoader();
  hub_.useMemberCloud(memberCloud_.hookup());
  hub_.useReceiptCoupons(TillCartCoupons::of(receiptCoupons_));
  CustomerDisplayLauncher::useOpener([this] { return customerDisplays_.openSeparate(); });
  CustomerDisplayLauncher::useOpenQuery([this] { return customerDisplays_.separateWindowOpen(); });
  // The store reads the device at once, so the slip drawing can wait for it.
  hub_.usePaymentQrPictures([this](const std::string& channelId, const std::string& storeId) {
    auto picture = paymentQrs_.load(channelId, storeId);
    return picture.isDone() && !picture.hasError() ? picture.get() : std::nullopt;
  });
  hub_.attachStoreCloud(storeCloud(), shopCloudSync_, [this] { return &auth_->accounts(); });
  hub_.useTillDeviceId([this] { return shopSettings_.stations().deviceId(); });
  hub_.useSaleServices(saleCompletion_.services());
}

AppComposition::~AppComposition() {
  CustomerDisplayLauncher::useOpener({});
  CustomerDisplayLauncher::useOpenQuery({});
  window_.reset();
  auth_.reset();
}

PaySheetServices AppComposition::paySheetServices() {
  return {
      .hub = hub_,
      .scheduler = scheduler_,
      .paymentQrs = paymentQrs_,
      .merchantQrs = merchantQrs_,
      .edcCharges = edcCharges_,
      .edcTerminals = edcTerminals_,
      .beamBolt = beamBolt_,
      .keys = tillKeys_,
      .images = &productImages_,
      // Only over a till whose user may open the settings: without the
      // right the route would lead back to a second till.
      .openPaymentSettings = [this](QWidget*) -> Future<void> {
        if (!paymentSettingsRouter_ || !hub_.staffPermissionsProvider().value().contains(StaffPermission::settings)) {
          return Future<void>::done();
        }
        return paymentSettingsRouter_->push("/admin/settings/payments");
      },
      .memberPicker =
          [this](QWidget* context) {
            return openMemberPicker(context, hub_, scheduler_,
                                    {.listenCustomerDisplay = true, .pointsSheet = memberPointsSheet()});
          },
      .memberJoinUrl = [this](std::string storeId) { return memberCloud_.joins().joinUrl(storeId); },
      .memberJoinQr = showMemberJoinQrDialog,
      .printMemberCard =
          [this](const Member& member, const ShopSettings& settings) {
            return hub_.memberCardSlipPrinterProvider().print(member, settings);
          }};
}

SalesHistoryServices AppComposition::salesHistoryServices() {
  ReportDataHolders& reports = reportData();
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .sales = reports.reportSales(),
          .cloudState = reports.reportSalesState(),
          .refresh = [this] { return reportData().reportSalesSource().refresh(); },
          .memberPicker = [this](QWidget* context) { return openMemberPicker(context, hub_, scheduler_); },
          .printDialog = &pdfPrintDialog_,
          .files = &fileDialogs_,
          .assets = &assets_,
          .returnPage =
              [this](QWidget* context, std::string receiptNo) {
                return pushPosPage<bool>(context,
                                         [this, receiptNo] {
                                           return new SaleReturnPage(
                                               {.history = salesHistoryServices(), .patches = auth_->patches()},
                                               receiptNo, "");
                                         })
                    .then([](const std::optional<bool>&) {});
              }};
}

PaymentSettingsServices AppComposition::paymentSettingsServices(std::function<void()> back) {
  if (!paymentQrPicker_) paymentQrPicker_ = std::make_unique<FileDialogImagePicker>(window_.get());
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .persistShopSettings =
              [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
          .edcSettings = edcSettings_,
          .beamBolt = beamBolt_,
          .merchantQrs = merchantQrs_,
          .paymentQrs = paymentQrs_,
          .imagePicker = *paymentQrPicker_,
          .imageCodec = paymentQrCodec_,
          .beamSignUpUrl = buildSettings().beamMerchantSignUpUrl,
          .copyText = [](const std::string& text) { QApplication::clipboard()->setText(qs(text)); },
          .back = std::move(back)};
}

// Only the session shop's products, for staff with the products right.
Future<void> AppComposition::openShopProductEditor(QWidget* context, const std::string& productId) {
  const auto& session = hub_.sessionProvider.value();
  const Product* current = hub_.catalog.catalogIndexProvider().byId(productId);
  if (!session || !current || current->storeId != session->storeId ||
      !hub_.staffPermissionsProvider().value().contains(StaffPermission::products)) {
    return Future<void>::done();
  }
  return openProductEditor(context, productEditServices(), *current).then([](bool) {});
}

ProductEditServices AppComposition::productEditServices() {
  return {
      .hub = hub_,
      .patches = auth_->patches(),
      .alerts = saleCompletion_.alerts(),
      .scheduler = scheduler_,
      .codec = auth_->photoCodec(),
      .picker = std::make_shared<FileDialogImagePicker>(window_.get()),
      .pictures = &productImages_,
      .systemCategories = [this] { return auth_->shelf().systemCategories(); },
      .hydratePlatform = [this] { return auth_->platformStoreProvider().hydrate(); },
      .lookupCentral =
          [this](const std::string& code) { return auth_->centralImages().lookupCentralProductByBarcode(code); },
      .contributeToCentral =
          [this](Product product) { return auth_->centralImages().contributeProductEditToCentral(std::move(product)); },
      .scanBarcode = [](QWidget* context) { return openBarcodeScanner(context); }};
}

MemberPagesServices AppComposition::memberPagesServices() {
  return {.hub = hub_,
          .printPointsSlip =
              [this](const MemberPointsEvent& event, const Member& member, const ShopSettings& settings) {
                return hub_.memberPointsSlipPrinterProvider().print(event, member, settings);
              },
          .printCardSlip =
              [this](const Member& member, const ShopSettings& settings) {
                return hub_.memberCardSlipPrinterProvider().print(member, settings);
              },
          .previewCardPdf =
              [this](std::vector<Member> members, const ShopSettings& settings) {
                return MemberCardPdf::previewPrint(
                    std::move(members), settings,
                    [this](const Member& member) { return memberCloud_.pointCards().prepare(member); },
                    pdfPrintDialog_);
              },
          .joinUrl = [this](std::string storeId) { return memberCloud_.joins().joinUrl(storeId); },
          .files = textFilesThrough(fileDialogs_)};
}

std::function<Future<void>(QWidget*, std::string)> AppComposition::memberPointsSheet() {
  return [this](QWidget* context, std::string memberId) {
    return openMemberPointsSheet(context, memberPagesServices(), std::move(memberId));
  };
}

ReportDataHolders& AppComposition::reportData() {
  if (!reportData_) {
    reportCloud_.emplace(storeCloud());
    reportData_ = std::make_unique<ReportDataHolders>(ReportDataSetup{
        .session = hub_.sessionProvider,
        .queue = hub_.saleQueueProvider(),
        .saleCloud = saleCompletion_.saleCloud(),
        .supplements = {.cloud = *reportCloud_,
                        .preferences = preferences_,
                        .members = hub_.memberStoreProvider(),
                        .scheduler = scheduler_},
        .scheduler = scheduler_,
        .clock = clock_,
    });
  }
  return *reportData_;
}

StoreCloud AppComposition::storeCloud() {
  return {.documents = cloudClient_.documents(),
          .retry = cloudRetry_,
          .scope = scope_,
          .fence = fence_,
          .clock = clock_,
          .logger = logger_,
          .appExists = [this] { return cloud_.appExists(); },
          .ensureAppCheckReady = [this] { return cloud_.ensureAppCheckReady(); },
          .refreshAccess = [this] { return cloudAccess_.refreshCloudAccess(); }};
}

CloudSyncServices AppComposition::recordCloud() {
  return {.cloud = cloudClient_.kit(),
          .app = cloudApp_,
          .retry = cloudRetry_,
          .access = cloudAccess_,
          .appCheck = cloud_,
          .scope = scope_,
          .fence = fence_,
          .scheduler = scheduler_,
          .clock = clock_,
          .logger = logger_};
}

Future<void> AppComposition::runMain() {
  MainStartup startup{
      .migratePreferences = [this] { return migration_.migrateAtStartup(); },
      .bootstrapEdcTerminals = [this] { bootstrapEdcTerminals(); },
      .loadIconFont = [this] { return loadIconFont(); },
      // Qt carries the date data of every locale itself.
      .initializeDateFormats = [] { return Future<void>::done(); },
      .setDefaultLocale = setDefaultThaiLocale,
      // The desktop has no system back action to declare.
      .declareSystemBack = [] { return Future<void>::done(); },
      .initializeCloud = [this] { return cloud_.initializeFirebase(); },
      .runRoot =
          [this] {
            const bool customerDisplay = isCustomerDisplayLaunch(kPlatformInitialRoute);
            showRoot(buildSessionBootstrap(customerDisplay),
                     customerDisplay ? kCustomerDisplayTitle : TamberloApp::kTitle);
          },
  };
  return runStartup(startupSteps(startup), logger_);
}

Future<void> AppComposition::runCustomerDisplay() {
  CustomerDisplayStartup startup{
      .migratePreferences = [this] { return migration_.migrateAtStartup(); },
      .loadIconFont = [this] { return loadIconFont(); },
      .initializeDateFormats = [] { return Future<void>::done(); },
      .setDefaultLocale = setDefaultThaiLocale,
      .runRoot = [this] { showRoot(customerDisplays_.page(), kCustomerDisplayTitle); },
  };
  return runStartup(startupSteps(startup), logger_);
}

Future<void> AppComposition::loadIconFont() {
  ensureMaterialIconsLoaded(assets_);
  return Future<void>::done();
}

QWidget* AppComposition::buildSessionBootstrap(bool customerDisplayOnly) {
  SessionRestoreTargets targets{hub_.sessionProvider, hub_.catalog.catalogReadyProvider, superAdminSession_};
  auto readyView = [this, customerDisplayOnly]() -> QWidget* {
    // The customer display's router has its one page.
    if (customerDisplayOnly) return customerDisplays_.page();
    priceCheckSync_ = std::make_unique<PriceCheckCatalogSync>(
        PriceCheckCatalogSources{.session = hub_.sessionProvider,
                                 .shopSettings = hub_.shopSettingsProvider,
                                 .catalog = hub_.catalog,
                                 .links = priceChecks_.priceCheckLinkProvider(),
                                 .store = priceChecks_.priceCheckStoreProvider(),
                                 .scheduler = scheduler_,
                                 .logger = logger_});
    return buildMainApp();
  };
  return new SessionBootstrap(scheduler_, assets_, restoreSources(sessions_, hub_, shopSettings_), targets,
                              customerDisplayOnly, readyView, logger_);
}

QWidget* AppComposition::buildMainApp() {
  RouterInputs inputs{hub_.sessionProvider, hub_.staffPermissionsProvider(), hub_.catalog.catalogReadyProvider};
  AppRuntimes runtimes = AppRuntimes::passThrough();
  runtimes.demoDaily = [this](QWidget* child, std::function<void()> onReset) {
    return auth_->demoDaily(child, std::move(onReset));
  };
  runtimes.system = [this](QWidget* child) { return auth_->system(child); };
  auto* app = new TamberloApp(
      scheduler_, inputs, urlLauncher_, AppRouter::initialLocation(kPlatformInitialRoute), runtimes,
      [this] { return customerDisplays_.page(); }, nullptr, authPages());
  app->router().useTillPage([this](std::function<void(const std::string&)> go,
                                   std::function<void(const std::string&)> push) { return buildTillPage(go, push); });
  app->router().useAccountingShareViewerPage([this](std::optional<std::string> token) -> QWidget* {
    return new AccountingShareViewerPage(
        std::move(token), {hub_.accountingShareStoreProvider(), scheduler_, clock_, textFilesThrough(fileDialogs_)});
  });
  app->router().useMemberJoinPage([this](std::optional<std::string> storeId, std::optional<std::string> shop) {
    return new MemberJoinPage(
        std::move(storeId), std::move(shop),
        {.loadBranding =
             [this](std::string id) {
               return MemberJoinBranding::load(std::move(id), {.projectId = deploymentCloudOptions().projectId,
                                                               .scheduler = scheduler_,
                                                               .logger = logger_,
                                                               .client = &productImages_});
             },
         .joins = memberCloud_.joins(),
         .cardLink = [this](const Member& member) { return memberCloud_.pointCards().prepare(member); },
         .dialogs = fileDialogs_,
         .scheduler = scheduler_});
  });
  app->router().usePriceCheckPage([this](PriceCheckQuery link) {
    return new PriceCheckPage(
        std::move(link),
        {.api = priceChecks_.priceCheckApiProvider(), .scheduler = scheduler_, .pictures = &productImages_});
  });
  app->router().useWorkspacePage("SalesHistoryPage",
                                 [this](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new SalesHistoryPage(salesHistoryServices(), [go] { go("/till"); });
                                 });
  app->router().useWorkspacePage("AccountingSharePage", [this](const RouteMatch&,
                                                               std::function<void(const std::string&)> go) {
    return AccountingSharePage::forSession({hub_, scheduler_, clock_, textFilesThrough(fileDialogs_), std::move(go)});
  });
  app->router().useWorkspacePage(
      "AdminPriceTagsPage", [this, app](const RouteMatch&, std::function<void(const std::string&)>) {
        return new AdminPriceTagsPage({.hub = hub_,
                                       .scheduler = scheduler_,
                                       .fileDialogs = fileDialogs_,
                                       .printDialog = pdfPrintDialog_,
                                       .push = [app](const std::string& location) { app->router().push(location); }});
      });
  app->router().useWorkspacePage(
      "SettingsPriceTagFormPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new SettingsPriceTagFormPage(
            {.hub = hub_, .printers = shopSettings_.printers(), .leave = [go] { go("/admin/price-tags"); }});
      });
  app->router().useWorkspacePage("PriceCheckSetupPage",
                                 [this](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new PriceCheckSetupPage({.hub = hub_,
                                                                   .store = priceChecks_.priceCheckStoreProvider(),
                                                                   .links = priceChecks_.priceCheckLinkProvider(),
                                                                   .scheduler = scheduler_,
                                                                   .fileDialogs = fileDialogs_,
                                                                   .leave = [go] { go("/admin/products"); }});
                                 });
  useAdminHub(app->router());
  app->router().useWorkspacePage(
      "SystemSupportPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        if (!supportCloud_) supportCloud_ = std::make_unique<FirestoreSupportCloud>(cloudClient_.documents());
        auto makeStore = [this] {
          return std::make_unique<SystemSupportStore>(SupportStoreParts{.preferences = preferences_,
                                                                        .fence = fence_,
                                                                        .scope = scope_,
                                                                        .cloud = *supportCloud_,
                                                                        .scheduler = scheduler_,
                                                                        .clock = clock_,
                                                                        .random = secureRandomBytes});
        };
        return SystemSupportPage::forSession(
            {.hub = hub_, .scheduler = scheduler_, .makeStore = makeStore, .leave = [go] { go("/admin"); }});
      });
  app->router().useWorkspacePage("AdminServiceContactsPage", [this, router = &app->router()](
                                                                 const RouteMatch&,
                                                                 std::function<void(const std::string&)>) {
    // Opened from the reports hub, back returns there.
    return new AdminServiceContactsPage({.hub = hub_, .scheduler = scheduler_, .leave = [router] { router->back(); }});
  });
  app->router().useWorkspacePage(
      "AdminStaffPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new AdminStaffPage(
            {.hub = hub_,
             .scheduler = scheduler_,
             .saveShopSession = [this](StoreSession session) { return sessions_.saveShop(std::move(session)); },
             .ownerPinBeforeSave =
                 [this](StoreSession session, QWidget* editor, std::string pin, ShopStaff staff) {
                   return updateCloudOwnerPinBeforeStaffSave(
                       {.hub = hub_, .accounts = auth_->accounts(), .passwords = shopPassword_, .sessions = sessions_},
                       std::move(session), editor, std::move(pin), std::move(staff));
                 },
             .leave = [go] { go("/admin"); }});
      });
  app->router().useWorkspacePage(
      "AdminMembersPage", [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        MemberPagesServices services = memberPagesServices();
        services.push = [router](const std::string& location) { router->push(location); };
        services.back = [router] { router->back(); };
        return new AdminMembersPage(std::move(services));
      });
  app->router().useWorkspacePage(
      "SettingsShopPage", [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new SettingsShopPage({.security = {.hub = hub_,
                                                  .scheduler = scheduler_,
                                                  .clock = clock_,
                                                  .accounts = auth_->accounts(),
                                                  .passwords = shopPassword_,
                                                  .sessions = sessions_,
                                                  .social = auth_->social(),
                                                  .notifications = hub_.systemNotificationServiceProvider()},
                                     .makePicker = [](QWidget* page) -> std::unique_ptr<ImagePicker> {
                                       return std::make_unique<FileDialogImagePicker>(page);
                                     },
                                     .codec = auth_->photoCodec(),
                                     .persistShopSettings =
                                         [this](ShopSettings next, bool logoChanged) {
                                           return shopSettings_.hydration().persistShopSettings(std::move(next),
                                                                                                logoChanged);
                                         },
                                     .back = [router] { router->back(); }});
      });
  app->router().useWorkspacePage(
      "SettingsPointsPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new SettingsPointsPage(
            {.hub = hub_,
             .scheduler = scheduler_,
             .persistShopSettings =
                 [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
             .go = std::move(go),
             .back = [router] { router->back(); }});
      });
  app->router().useWorkspacePage(
      "AdminOrdersPage", [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new AdminOrdersPage({.onlineOrdersProvider = onlineOrders_,
                                    .push = [router](const std::string& location) { router->push(location); },
                                    .back = [router] { router->back(); }});
      });
  app->router().useWorkspacePage("SettingsCouponPage", [this, router = &app->router()](
                                                           const RouteMatch&, std::function<void(const std::string&)>) {
    return new SettingsCouponPage(
        {.hub = hub_, .coupons = receiptCoupons_, .clock = clock_, .scheduler = scheduler_, .back = [router] {
           router->back();
         }});
  });
  app->router().useWorkspacePage(
      "PromotionsPage", [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new PromotionsPage({.hub = hub_,
                                   .patches = auth_->patches(),
                                   .scheduler = scheduler_,
                                   .categories = [this] { return auth_->shelf().systemCategories(); },
                                   .push = [router](const std::string& location) { router->push(location); },
                                   .back = [router] { router->back(); }});
      });
  app->router().useWorkspacePage(
      "AdminStockCountPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        if (!stockCountDrafts_)
          stockCountDrafts_ = std::make_unique<ShopStockCountDraftStore>(recordCloud(), preferences_);
        return new StockCountPage({.hub = hub_,
                                   .patches = auth_->patches(),
                                   .drafts = *stockCountDrafts_,
                                   .alerts = saleCompletion_.alerts(),
                                   .scheduler = scheduler_,
                                   .clock = clock_,
                                   .files = textFilesThrough(fileDialogs_),
                                   .go = std::move(go)});
      });
  app->router().useWorkspacePage(
      "SettingsServiceFeesPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new SettingsServiceFeesPage(
            {.hub = hub_,
             .scheduler = scheduler_,
             .persistShopSettings =
                 [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
             .back = paymentSettingsBack(router, go)});
      });
  paymentSettingsRouter_ = &app->router();
  app->router().useWorkspacePage(
      "SettingsPaymentsPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)> go) {
        return SettingsPaymentsPage::forSession(paymentSettingsServices(paymentSettingsBack(router, go)));
      });
  app->router().useWorkspacePage(
      "SettingsPromptPayPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new SettingsRedirectPage(scheduler_, [router] { router->replace("/admin/settings/payments"); });
      });
  app->router().useWorkspacePage(
      "SettingsEdcPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) -> QWidget* {
        const auto& session = hub_.sessionProvider.value();
        if (DemoShop::isDemo(session ? session->storeId : std::string()))
          return new DemoRestrictedPage("EDC / SoftPOS");
        return new SettingsRedirectPage(scheduler_, [router] { router->replace("/admin/settings/payments"); });
      });
  app->router().useWorkspacePage(
      "AdminExpiryReportPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new AdminExpiryReportPage(
            {.hub = hub_,
             .clock = clock_,
             .openProduct = [this](QWidget* context,
                                   const std::string& productId) { return openShopProductEditor(context, productId); },
             .back = [go] { go("/admin/products"); }});
      });
  app->router().useWorkspacePage(
      "AdminSunkCostPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new AdminSunkCostPage(
            {.hub = hub_, .scheduler = scheduler_, .clock = clock_, .pictures = &productImages_, .back = [go] {
               go("/admin/products");
             }});
      });
  app->router().useWorkspacePage(
      "AdminPackStockPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new AdminPackStockPage(
            {.hub = hub_, .patches = auth_->patches(), .clock = clock_, .back = [go] { go("/admin/products"); }});
      });
  app->router().useWorkspacePage(
      "AdminPurchaseTaxPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new AdminPurchaseTaxPage({.hub = hub_,
                                         .reports = reportData(),
                                         .scheduler = scheduler_,
                                         .clock = clock_,
                                         .files = textFilesThrough(fileDialogs_),
                                         .leave = [router] { router->back(); }});
      });
  app->router().useWorkspacePage(
      "AdminExpensesPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new AdminExpensesPage(
            {.hub = hub_, .reports = reportData(), .scheduler = scheduler_, .clock = clock_, .leave = [go] {
               go("/admin");
             }});
      });
  app->router().useWorkspacePage("SalesAdjustmentSummaryPage",
                                 [this](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new SalesAdjustmentSummaryPage({.hub = hub_,
                                                                          .reports = reportData(),
                                                                          .scheduler = scheduler_,
                                                                          .clock = clock_,
                                                                          .files = textFilesThrough(fileDialogs_),
                                                                          .leave = [go] { go("/admin/reports"); }},
                                                                         std::nullopt, "");
                                 });
  auto reportServices = [this, router = &app->router()](std::function<void(const std::string&)> go) {
    return ReportPageServices{.hub = hub_,
                              .reports = reportData(),
                              .scheduler = scheduler_,
                              .clock = clock_,
                              .files = textFilesThrough(fileDialogs_),
                              .go = std::move(go),
                              .push = [router](const std::string& location) { router->push(location); }};
  };
  app->router().useWorkspacePage("AdminReportsPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminReportsPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage("AdminSalesOverviewPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminSalesOverviewPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage("AdminSalesProfitPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminSalesProfitPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage("AdminShopServicesReportPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminShopServicesReportPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage("AdminSalesDashboardPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminSalesDashboardPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage(
      "AdminShopReportPage", [reportServices](const RouteMatch& match, std::function<void(const std::string&)> go) {
        return new AdminShopReportPage(reportServices(std::move(go)), shopReportKindFromName(match.param("kind")));
      });
  app->router().useWorkspacePage(
      "ProductsStockHubPage", [app](const RouteMatch&, std::function<void(const std::string&)>) {
        return new ProductsStockHubPage([app](const std::string& location) { app->router().push(location); });
      });
  app->router().useWorkspacePage("AdminProductsPage", [this](const RouteMatch&,
                                                             std::function<void(const std::string&)>) {
    return new AdminProductsPage({.hub = hub_,
                                  .patches = auth_->patches(),
                                  .scheduler = scheduler_,
                                  .files = textFilesThrough(fileDialogs_),
                                  .pictures = &productImages_,
                                  .openEditor =
                                      [this](QWidget* context, std::optional<Product> product) {
                                        return openProductEditor(context, productEditServices(), std::move(product));
                                      },
                                  .scanBarcode = [](QWidget* context) { return openBarcodeScanner(context); }});
  });
  app->router().useWorkspacePage(
      "AdminStockWithdrawPage", [this](const RouteMatch&, std::function<void(const std::string&)>) {
        return new AdminStockWithdrawPage({.hub = hub_, .alerts = saleCompletion_.alerts(), .scheduler = scheduler_});
      });
  for (const bool stickerOnly : {false, true}) {
    app->router().useWorkspacePage(
        stickerOnly ? "sticker-printer" : "SettingsPrintersPage",
        [this, stickerOnly](const RouteMatch&, std::function<void(const std::string&)> go) {
          return new SettingsPrintersPage(
              {.hub = hub_,
               .printers = shopSettings_.printers(),
               .stations = shopSettings_.stations(),
               .persistShopSettings =
                   [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
               .scheduler = scheduler_,
               .clock = clock_,
               .printDialog = pdfPrintDialog_,
               .go = std::move(go)},
              stickerOnly);
        });
  }
  app->router().useWorkspacePage(
      "AdminNotificationsPage",
      [this, router = &app->router()](const RouteMatch&, std::function<void(const std::string&)>) {
        return new AdminNotificationsPage({.hub = hub_, .back = [router] { router->back(); }});
      });
  app->router().useWorkspacePage("AdminCouponReportPage",
                                 [this, reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminCouponReportPage(reportServices(std::move(go)), receiptCoupons_);
                                 });
  app->router().useWorkspacePage("AdminSalesTaxReportPage",
                                 [reportServices](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new AdminSalesTaxReportPage(reportServices(std::move(go)));
                                 });
  app->router().useWorkspacePage("AdminTaxBuyersPage", [this, router = &app->router()](
                                                           const RouteMatch&, std::function<void(const std::string&)>) {
    return new AdminTaxBuyersPage({.hub = hub_, .scheduler = scheduler_, .leave = [router] { router->back(); }});
  });
  app->router().useWorkspacePage("SettingsSoundPage",
                                 [this](const RouteMatch&, std::function<void(const std::string&)> go) {
                                   return new SettingsSoundPage({.settings = hub_.soundSettingsProvider(),
                                                                 .sounds = hub_.posSoundServiceProvider(),
                                                                 .leave = [go] { go("/admin"); }});
                                 });
  app->router().useWorkspacePage(
      "SettingsCouriersPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new SettingsCouriersPage(
            {.hub = hub_, .couriers = auth_->couriers(), .scheduler = scheduler_, .leave = [go] { go("/admin"); }});
      });
  app->router().useWorkspacePage(
      "SettingsCustomerDisplayPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) {
        return new SettingsCustomerDisplayPage(
            {.hub = hub_,
             .makePicker = [](QWidget* page) -> std::unique_ptr<ImagePicker> {
               return std::make_unique<FileDialogImagePicker>(page);
             },
             .codec = auth_->photoCodec(),
             .persistShopSettings =
                 [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
             .leave = [go] { go("/admin"); }});
      });
  app->router().useWorkspacePage(
      "SettingsLocationPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) -> QWidget* {
        const auto& session = hub_.sessionProvider.value();
        if (DemoShop::isDemo(session ? session->storeId : std::string())) {
          return new DemoRestrictedPage("ตำแหน่งร้านและแผนที่จริง");
        }
        return new SettingsLocationPage(
            {.hub = hub_,
             .delivery = shopSettings_.delivery(),
             .scheduler = scheduler_,
             .location = deviceLocation_,
             .shopLocationMapTilesProvider = shopLocationMapTilesProvider_,
             .urls = urlLauncher_,
             .persistShopSettings =
                 [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
             .leave = [go] { go("/admin"); }});
      });
  app->router().useWorkspacePage(
      "OnlineOrderSettingsPage", [this](const RouteMatch&, std::function<void(const std::string&)> go) -> QWidget* {
        const auto& session = hub_.sessionProvider.value();
        if (DemoShop::isDemo(session ? session->storeId : std::string())) {
          return new DemoRestrictedPage("เชื่อมต่อ LINE และออเดอร์ออนไลน์");
        }
        return new OnlineOrderSettingsPage(
            {.hub = hub_,
             .scheduler = scheduler_,
             .urls = urlLauncher_,
             .build = buildSettings(),
             .persistShopSettings =
                 [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
             .leave = [go] { go("/admin"); }});
      });
  return app;
}

void AppComposition::useAdminHub(AppRouter& router) {
  router.useAdminHub([this, &router](QWidget* detail, const std::string& path) -> QWidget* {
    auto go = [&router](const std::string& location) { router.go(location); };
    return new AdminPage(
        {.hub = hub_,
         .pendingTillMenu = tillMenus_.pendingTillMenuProvider,
         .currentPath = [&router] { return router.current().location.path; },
         .path = path,
         .go = go,
         .push = [&router](const std::string& location) { router.push(location); },
         .pushAccountPrivacy = [this, go](QWidget* from) { pushAccountPrivacy(from, urlLauncher_, hub_, go); },
         .signOutShop = [this] { auth_->signOut(); }},
        detail);
  });
}

AuthPages AppComposition::authPages() {
  auto navigation = [this](AuthPages::Go go, AuthPages::Push push) {
    auto privacy = [this, go](QWidget* from) { pushAccountPrivacy(from, urlLauncher_, hub_, go); };
    return AuthNavigation{.go = std::move(go), .push = std::move(push), .pushAccountPrivacy = std::move(privacy)};
  };
  return {.login = [this, navigation](
                       AuthPages::Go go,
                       AuthPages::Push push) { return auth_->loginPage(navigation(std::move(go), std::move(push))); },
          .boot = [this, navigation](
                      AuthPages::Go go,
                      AuthPages::Push push) { return auth_->bootPage(navigation(std::move(go), std::move(push))); },
          .registerShop =
              [this, navigation](AuthPages::Go go, AuthPages::Push push, QString email) {
                return auth_->registerShopPage(navigation(std::move(go), std::move(push)), email);
              }};
}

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
       .shopServices = counterServiceHooks(hub_)});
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

void AppComposition::bootstrapEdcTerminals() {
  tamberlo::bootstrapEdcTerminals(edcTerminals_, beamBolt_, scheduler_, clock_);
}

void AppComposition::showRoot(QWidget* root, const QString& title) {
  window_ = std::make_unique<QWidget>();
  window_->setWindowTitle(title);
  windowMetrics_.provideFor(window_.get());
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  // 1280 x 720, 10 in from the free area's corner; where that does not fit
  // whole, the free area, so every page lays out by the pane the cashier sees.
  QRect frame(10, 10, kWindowWidth, kWindowHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    frame = mainWindowFrame(screen->availableGeometry(), frame.size(), frame.topLeft());
  }
  window_->setGeometry(frame);
  windowMetrics_.follow(window_.get());
  quitOnClose(*window_);
  window_->show();
}

}  // namespace tamberlo
