#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_router.hpp"
#include "app/auth_composition.hpp"
#include "app/shop_settings_composition.hpp"
#include "app/tamberlo_app.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/async/background_work.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {

// The wall clock of the virtual loop: `start` plus the loop's elapsed time.
class LoopClock : public Clock {
 public:
  LoopClock(ManualScheduler& loop, DateTime start) : loop_(loop), start_(start) {}
  DateTime now() const override {
    return start_.add(std::chrono::duration_cast<std::chrono::microseconds>(loop_.now() - origin_)).toLocal();
  }
  void set(DateTime start) {
    start_ = start;
    origin_ = loop_.now();
  }

 private:
  ManualScheduler& loop_;
  DateTime start_;
  std::chrono::milliseconds origin_ = loop_.now();
};

// Records every address and answers with `refuse`.
class RecordingUrlLauncher : public UrlLauncher {
 public:
  Future<void> openUrl(const std::string& text) override {
    opened.push_back(text);
    if (refuse) return Future<void>::failed(std::runtime_error("Unable to open external browser"));
    return Future<void>::done();
  }
  std::vector<std::string> opened;
  bool refuse = false;
};

// One till with the program's sign-in composition, on the harness's virtual
// loop, its preferences in memory and the embedded cloud in a folder.
struct AuthWorld {
  explicit AuthWorld(QSize size = QSize(1280, 720), DateTime start = DateTime::utc(2026, 12, 15, 3, 0, 0))
      : harness(size),
        clock(harness.scheduler(), start),
        cloudStore(harness.scheduler()),
        till(harness.scheduler(), cloudStore, clock, logger, temp.path()),
        listSync(till.services()),
        shopPassword(ShopPasswordAuthService::cloudSteps(till.client.auth(), till.client.functions()), till.scope,
                     harness.scheduler()),
        sessions({.preferences = preferences,
                  .fence = till.fence,
                  .deviceScope = deviceScope,
                  .scheduler = harness.scheduler(),
                  .clock = clock,
                  .logger = logger,
                  .initializeCloud = [] { return Future<bool>::value(false); },
                  .auth = till.client.auth(),
                  .shopPassword = shopPassword}),
        hub(preferences, till.fence, harness.scheduler(), clock, logger),
        settings(preferences, till.services(), AppSupportDirectory(temp.path()), deviceScope, hub, sessions,
                 [this] { return &auth->accounts(); }) {
    hub.attachStoreCloud(storeCloud(), listSync, [this] { return &auth->accounts(); });
    auth = std::make_unique<AuthComposition>(AuthCompositionParts{.preferences = preferences,
                                                                  .cloud = till.services(),
                                                                  .listSync = listSync,
                                                                  .auth = till.client.auth(),
                                                                  .shopPassword = shopPassword,
                                                                  .protector = settings.protector(),
                                                                  .hub = hub,
                                                                  .settings = settings.hydration(),
                                                                  .sessions = sessions,
                                                                  .launcher = launcher,
                                                                  .assets = testAssets()});
  }
  // The pages go first, while what they watch is still there; then the
  // background work started meanwhile finishes.
  ~AuthWorld() {
    PosNavigator& navigator = harness.navigator();
    while (navigator.top()) navigator.remove(navigator.top());
    harness.settle();
    for (int i = 0; i < 100; ++i) harness.scheduler().advance(std::chrono::milliseconds(200));
    // Workers still computing post to the loop: let their results land while
    // everything they resume is still here.
    settleWorkers();
  }

  // Lets worker results land, and what they start, without moving virtual
  // time: a loaded machine must not make a step look later than it is.
  void settleWorkers() {
    for (int round = 0; round < 4; ++round) {
      waitForBackgroundWork(&harness.scheduler());
      harness.settle();
    }
  }

  StoreCloud storeCloud() {
    return {.documents = till.client.documents(),
            .retry = till.retry,
            .scope = till.scope,
            .fence = till.fence,
            .clock = clock,
            .logger = logger,
            .appExists = [] { return false; },
            .ensureAppCheckReady = [] { return Future<bool>::value(false); },
            .refreshAccess = [] { return Future<bool>::value(false); }};
  }

  AuthNavigation navigation() {
    return {.go = [this](const std::string& to) { went.push_back(to); },
            .push = [this](const std::string& to, QVariant) { pushed.push_back(to); },
            .pushAccountPrivacy = [this](QWidget*) { pushed.push_back("AccountPrivacyPage"); }};
  }

  // The main window's application at `location`, with the sign-in pages.
  TamberloApp* mountApp(const std::string& location = "/login") {
    AuthPages pages{
        .login = [this](
                     AuthPages::Go go,
                     AuthPages::Push push) { return auth->loginPage({.go = std::move(go), .push = std::move(push)}); },
        .boot = [this](AuthPages::Go go,
                       AuthPages::Push push) { return auth->bootPage({.go = std::move(go), .push = std::move(push)}); },
        .registerShop =
            [this](AuthPages::Go go, AuthPages::Push push, QString email) {
              return auth->registerShopPage({.go = std::move(go), .push = std::move(push)}, email);
            }};
    AppRuntimes runtimes = AppRuntimes::passThrough();
    runtimes.demoDaily = [this](QWidget* child, std::function<void()> onReset) {
      return auth->demoDaily(child, std::move(onReset));
    };
    runtimes.system = [this](QWidget* child) { return auth->system(child); };
    RouterInputs inputs{hub.sessionProvider, hub.staffPermissionsProvider(), hub.catalog.catalogReadyProvider};
    app = harness.mount(new TamberloApp(harness.scheduler(), inputs, launcher, location, runtimes, {}, nullptr, pages));
    harness.settle();
    return app;
  }

  std::string path() const { return app->router().current().location.path; }

  template <class W = QWidget>
  W* find(const char* name) const {
    return harness.window().findChild<W*>(name);
  }
  void click(const char* name) {
    QWidget* widget = find(name);
    if (!widget) throw std::logic_error(std::string("no widget ") + name);
    harness.click(widget);
  }
  void type(const char* name, const QString& text) {
    auto* field = find<QLineEdit>(name);
    if (!field) throw std::logic_error(std::string("no field ") + name);
    field->setFocus();
    field->clear();
    // Key events carry Latin text only; other text goes in as typed input.
    bool latin = true;
    for (QChar ch : text) latin = latin && ch.unicode() < 0x80;
    if (latin) {
      QTest::keyClicks(field, text);
    } else {
      field->insert(text);
    }
    harness.settle();
  }
  void pressEnter(const char* name) {
    QTest::keyClick(find(name), Qt::Key_Return);
    harness.settle();
  }
  // Runs the loop until the future is done and answers it.
  template <class T>
  Future<T> settle(Future<T> future) {
    for (int i = 0; i < 200 && !future.isDone(); ++i) {
      harness.advance(std::chrono::milliseconds(100));
      // What workers still owe the loop is posted before the next step.
      if (!future.isDone()) waitForBackgroundWork(&harness.scheduler());
    }
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future;
  }
  // Lets timers and the loop run for a while on virtual time; each step
  // ends only once the worker results it started have landed.
  void run(std::chrono::milliseconds total, std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    for (auto passed = std::chrono::milliseconds(0); passed < total; passed += step) {
      harness.advance(std::min(step, total - passed));
      settleWorkers();
    }
  }

  TempFolder temp;
  mutable WidgetHarness harness;
  MemoryLogger logger;
  LoopClock clock;
  EmbeddedCloudStore cloudStore;
  CloudTill till;
  MemoryPreferences preferences;
  ShopCloudSync listSync;
  DeviceSettingsScope deviceScope;
  ShopPasswordAuthService shopPassword;
  SessionPersistence sessions;
  ShopServicesComposition hub;
  ShopSettingsComposition settings;
  RecordingUrlLauncher launcher;
  std::unique_ptr<AuthComposition> auth;
  TamberloApp* app = nullptr;
  std::vector<std::string> went;
  std::vector<std::string> pushed;
};

}  // namespace tamberlo::testing
