/*
 * Wires the program's services into one object graph, then starts it as the main window or as the
 * customer display alone. The constructor builds the services in the order the header declares
 * them and closes the circular links in its body. Each entry point then hands a list of steps to
 * runStartup, and the root step ends in showRoot. On the main path that root is a
 * SessionBootstrap, whose ready view builds the application and registers its pages. Many
 * callbacks capture the composition and look members up when called, so they work only after
 * construction and must not outlive it.
 */
#include "app/app_composition.hpp"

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
#include "core/pref_keys.hpp"
#include "core/router/customer_display_launch.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/auth/account_privacy_page.hpp"
#include "features/share/accounting_share_viewer_page.hpp"
#include "features/share/member_join_page.hpp"
#include "features/share/price_check_page.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/owner_only_folder.hpp"
#include "platform/storage/store_open_failure.hpp"
#include "services/payments/bootstrap_edc_terminals.hpp"
#include "services/sound/qt_clip_player.hpp"
#include "services/sound/qt_speech_engine.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

// Size of the window's content, since QWidget::setGeometry leaves the title bar and borders out.
// showRoot uses it as it stands when there is no screen to measure.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr const char* kCustomerDisplayTitle = "TAMBERLO · จอลูกค้า";

// This desktop host hands the application no initial route.
const std::string kPlatformInitialRoute = "/";

// Joins with the path's own separator: a folder /srv/shop and the name "cloud.sqlite" give
// /srv/shop/cloud.sqlite.
std::string appSupportFile(const AppSupportDirectory& appSupport, const char* name) {
  return (appSupport.path() / name).string();
}

// The shop's files are its own: the folder and everything in it is made
// and kept readable by this user alone.
AppSupportDirectory ownerOnlyDataFolder(AppSupportDirectory appSupport, Logger& logger) {
  // A FileSystemError costs only the tightened access: it is logged and start-up goes on with the
  // folder as it is. Other exceptions still leave the constructor. Handing the folder back lets
  // this run inside the initializer of appSupport_, ahead of the stores that open files there.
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
  auto preferences = std::make_unique<SqlitePreferences>(appSupportFile(appSupport, "preferences.sqlite"), logger,
                                                         std::chrono::seconds(5), pref_keys::storeHeldRowPrefixes());
  // The store reports a failed open through openFailure() instead of throwing, so it has to be
  // asked before anyone uses it. The throw leaves the AppComposition constructor: the members
  // built so far are destroyed, ~AppComposition does not run, and composeWithStores is left to
  // deal with the failure.
  if (preferences->openFailure()) throw StoreOpenError(*preferences->openFailure());
  return preferences;
}

// The deployment settings name no cloud project yet, so the cloud client
// stays off and start-up says so in one debug line.
CloudOptions deploymentCloudOptions() { return {}; }

// Nothing is loaded here; the bootstrap gets callbacks to run when it needs them. They hold
// references to the three arguments, which are members of the composition, so the bootstrap widget
// has to be gone before those members are. The destructor sees to that by dropping the window
// first.
SessionRestoreSources restoreSources(SessionPersistence& sessions, ShopServicesComposition& hub,
                                     ShopSettingsComposition& shopSettings) {
  return {
      .loadShop = [&sessions] { return sessions.loadShop(); },
      .loadSuperAdmin = [&sessions] { return sessions.loadSuperAdmin(); },
      .hydrateShopSettings =
          [&shopSettings](const StoreSession& session) { return shopSettings.hydrateShopSettings(session); },
      .warmupNotifications = [&hub] { return hub.systemNotificationServiceProvider().warmup(); },
  };
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order of this list,
// so a member passed by value or used at once must be declared above its user. For example,
// edcTerminals_ has no entry here but is declared before edcCharges_. The lambdas that name
// window_, auth_, customerDisplays_ or shopSettings_ reach members declared further down; they may
// be stored during construction but not called until it has finished.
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
      receiptCoupons_(preferences_, storeCloud()),
      paymentQrs_(preferences_, fence_, logger_),
      memberCloud_({.documents = cloudClient_.documents(),
                    .retry = cloudRetry_,
                    .scope = scope_,
                    .scheduler = scheduler_,
                    .clock = clock_,
                    .logger = logger_,
                    .cloudAvailable = [this] { return cloud_.appExists(); },
                    .ensureAppCheckReady = [this] { return cloud_.ensureAppCheckReady(); }},
                   preferences_),
      hub_(preferences_, fence_, scheduler_, clock_, logger_,
           {.sound = {.makePlayer = qtClipPlayerFactory(assets_.root().toStdString() + "/assets"),
                      .makeEngine = qtSpeechEngineFactory()},
            .customerDisplay = CustomerDisplayLauncher([this] { return customerDisplays_.openSeparate(); },
                                                       [this] { return customerDisplays_.separateWindowOpen(); },
                                                       [this] { customerDisplays_.closeSeparate(); }),
            .memberCloud = memberCloud_.hookup(),
            .storeCloud = TillStoreCloud{.cloud = storeCloud(),
                                         .listSync = shopCloudSync_,
                                         .accounts = [this] { return &auth_->accounts(); }},
            .tillDeviceId = [this] { return shopSettings_.stations().deviceId(); },
            // The store reads the device at once, so the slip drawing can wait for it.
            .paymentQrPictures =
                [this](const std::string& channelId, const std::string& storeId) {
                  // Takes the picture only if the load has already finished without error; a
                  // pending or failed load gives no picture. isDone() is tested first so that
                  // neither hasError() nor get() is asked of an unfinished load.
                  auto picture = paymentQrs_.load(channelId, storeId);
                  return picture.isDone() && !picture.hasError() ? picture.get() : std::nullopt;
                },
            .cartCoupons = TillCartCoupons::of(receiptCoupons_)}),
      pdfPrintDialog_([this] { return window_.get(); }, scheduler_, hub_.pdfPageSourceProvider()),
      merchantQrs_(preferences_, fence_, paymentQrs_),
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
  // Made in the body because the links run both ways: sign-in is built over hub_ and
  // shopSettings_, while those two hold callbacks that return auth_->accounts(). Until this
  // assignment auth_ is null, so nothing built in the initializer list may run such a callback.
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
  // These two links also close circles. The coupon loader is put in place before any entry point
  // can restore a session and hydrate the shop's settings. The sale services are built over hub_,
  // so the hub can only receive them once both exist.
  shopSettings_.hydration().loaders().shopReceiptCouponLoaderProvider = receiptCoupons_.settingsLoader();
  hub_.useSaleServices(saleCompletion_.services());
}

AppComposition::~AppComposition() {
  // The pages go first, because their callbacks reach auth_ and most other members. auth_ is then
  // dropped ahead of its turn in the reverse declaration order, so the members destroyed after it,
  // such as pageServices_ and workspacePages_, must not touch it while they are torn down.
  window_.reset();
  auth_.reset();
}

// Builds the holders on the first call and returns the same ones afterwards, so every report
// shares one set of data. Pages receive this method as a callback, which keeps the work from
// happening before a report needs it.
ReportDataHolders& AppComposition::reportData() {
  if (!reportData_) {
    // Filled first, because the setup below dereferences it. It is declared above reportData_ in
    // the header and so is destroyed after the holders.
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

// Each call makes a fresh bundle over the same members. It is already called in the initializer
// list, for receiptCoupons_ and hub_, so the members it names must stay declared above those two.
// The callbacks capture the composition and ask for the cloud's state at each call, which lets a
// bundle made before initializeFirebase() see the state after it.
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

// Unlike storeCloud(), this passes cloud_ and cloudAccess_ themselves instead of callbacks. The
// first user is shopCloudSync_, declared directly after cloudAccess_; moving it higher would hand
// it an object that has not been built.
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

// Only describes the steps; startupSteps arranges them and runStartup runs them. Steps with
// nothing to do on this platform return a finished future, so the list keeps its full shape.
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
            // One answer decides the page tree and the window title together, so the two cannot
            // disagree.
            const bool customerDisplay = isCustomerDisplayLaunch(kPlatformInitialRoute);
            showRoot(buildSessionBootstrap(customerDisplay),
                     customerDisplay ? kCustomerDisplayTitle : TamberloApp::kTitle);
          },
  };
  return runStartup(startupSteps(startup), logger_);
}

// The shorter start: no card terminals, no cloud initialisation and no session bootstrap. The
// display page itself becomes the root, so no sign-in is restored on this path.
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
  // The font is loaded before this returns; the finished future is there only to fit the shape of
  // a start-up step.
  ensureMaterialIconsLoaded(assets_);
  return Future<void>::done();
}

// The returned widget has no parent and belongs to the caller until showRoot puts it in the
// window's layout. readyView is handed over, not run here, so the main application is built only
// when the bootstrap asks for it.
QWidget* AppComposition::buildSessionBootstrap(bool customerDisplayOnly) {
  SessionRestoreTargets targets{hub_.sessionProvider, hub_.catalog.catalogReadyProvider, superAdminSession_};
  auto readyView = [this, customerDisplayOnly]() -> QWidget* {
    // The customer display's router has its one page.
    if (customerDisplayOnly) return customerDisplays_.page();
    // Made before the application's widgets and kept in a member, so it lives on after this
    // callback returns. A customer display has left above and never gets one. If the view were
    // built again, the new sync would be constructed before the old one is destroyed.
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
  // Starts from runtimes that pass through and replaces just demoDaily and system with those of
  // the sign-in composition. Both look auth_ up when called.
  AppRuntimes runtimes = AppRuntimes::passThrough();
  runtimes.demoDaily = [this](QWidget* child, std::function<void()> onReset) {
    return auth_->demoDaily(child, std::move(onReset));
  };
  runtimes.system = [this](QWidget* child) { return auth_->system(child); };
  auto* app = new TamberloApp(
      scheduler_, inputs, urlLauncher_, AppRouter::initialLocation(kPlatformInitialRoute), runtimes,
      [this] { return customerDisplays_.page(); }, nullptr, authPages());
  // The router belongs to the application widget, so pages can be registered only after that
  // widget exists. What is registered are builders: each takes its link's values when called and
  // returns a new page. Absent values stay empty optionals and are passed on for the page to
  // handle.
  app->router().useAccountingShareViewerPage([this](std::optional<std::string> token) -> QWidget* {
    return new AccountingShareViewerPage(
        std::move(token), {hub_.accountingShareStoreProvider(), scheduler_, clock_, textFilesThrough(fileDialogs_)});
  });
  app->router().useMemberJoinPage([this](std::optional<std::string> storeId, std::optional<std::string> shop) {
    return new MemberJoinPage(
        std::move(storeId), std::move(shop),
        {.loadBranding =
             [this](std::string id) {
               // Reads the same deployment settings that cloud_ was built from, so the project id
               // is kept in one place. Despite its name, productImages_ is the shared HTTP client
               // here, as it is for the map tiles.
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
  // The composition of the pages is made once and kept, while the registration is repeated for
  // each new router. workspacePageParts() dereferences auth_, so this cannot move into the
  // constructor's initializer list.
  if (!workspacePages_) workspacePages_ = std::make_unique<WorkspacePageComposition>(workspacePageParts());
  workspacePages_->registerPages(app->router());
  return app;
}

// Without coordinators: this deployment offers no in-app account deletion.
void AppComposition::pushAccountPrivacy(QWidget* from, AuthPages::Go go) {
  // A widget outside any navigator has nowhere to push to, and the request is then dropped
  // silently. The page gets its own copy of go, because "back to login" may be pressed long after
  // this call has returned.
  if (PosNavigator* navigator = PosNavigator::of(from)) {
    navigator->push(new AccountPrivacyPage(
        {.launcher = urlLauncher_, .session = hub_.sessionProvider, .backToLogin = [go] { go("/login"); }}));
  }
}

// Gives the router three page builders that share one helper. The helper captures only the
// composition, and each builder keeps its own copy, so they stay usable after this method returns.
AuthPages AppComposition::authPages() {
  auto navigation = [this](AuthPages::Go go, AuthPages::Push push) {
    // Copies go into the privacy callback before the next line moves it away; in the other order
    // the callback would capture a moved-from function.
    auto privacy = [this, go](QWidget* from) { pushAccountPrivacy(from, go); };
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

void AppComposition::bootstrapEdcTerminals() {
  // The namespace is needed: inside this class the bare name finds the member, which takes no
  // arguments. Both the main start-up and the callback held by edcCharges_ come through here, so
  // the work has to bear being run more than once on the same registry.
  tamberlo::bootstrapEdcTerminals(edcTerminals_, beamBolt_, scheduler_, clock_);
}

void AppComposition::showRoot(QWidget* root, const QString& title) {
  // Replacing the pointer destroys an earlier window together with its pages. Callbacks that
  // return window_.get() give null before this point and the new window after it.
  window_ = std::make_unique<QWidget>();
  window_->setWindowTitle(title);
  windowMetrics_.provideFor(window_.get());
  auto* layout = new QVBoxLayout(window_.get());
  // Without this the style's default margins would make the page smaller than the window.
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the root to the layout makes the window its parent, so resetting window_ deletes the
  // whole page tree.
  layout->addWidget(root);
  // 1280 x 720, 10 in from the free area's corner; where that does not fit
  // whole, the free area, so every page lays out by the pane the cashier sees.
  QRect frame(10, 10, kWindowWidth, kWindowHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // From the free area's corner the wanted frame reaches 10 + 1280 = 1290 across and 10 + 720 =
    // 730 down. A free area of 1920 x 1080 holds that; one of 1024 x 768 is narrower than the
    // window alone, so the window takes the free area instead. With no primary screen the frame
    // stays at (10, 10).
    frame = mainWindowFrame(screen->availableGeometry(), frame.size(), frame.topLeft());
  }
  // Set before show(), so the window first appears at its final size and place.
  window_->setGeometry(frame);
  windowMetrics_.follow(window_.get());
  quitOnClose(*window_);
  window_->show();
}

}  // namespace tamberlo
