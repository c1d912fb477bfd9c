/*
 * Checks what the window shows while the saved session is being restored and what it becomes
 * afterwards. The shop session comes from a promise the test holds, so the splash stays until the
 * test settles that promise with a session, with nothing or with an error. The bootstrap then
 * writes to the fixture's state holders and asks readyView for the app, whose router picks the
 * first page from those same holders. The customer display has a waiting screen of its own, and a
 * removed bootstrap must ignore a late result.
 */
#include "app/session_bootstrap.hpp"

#include <gtest/gtest.h>

#include "app/app_router.hpp"
#include "app/customer_display_waiting_screen.hpp"
#include "app/placeholder_page.hpp"
#include "app/splash_screen.hpp"
#include "app/tamberlo_app.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/images/brand_logo.hpp"

namespace tamberlo {
namespace {

class SessionBootstrapTest : public ::testing::Test {
 protected:
  // Only the shop load is left open. The other sources finish at once, so nothing else can hold
  // the restore back.
  SessionRestoreSources sources() {
    return {
        .loadShop = [this] { return shop_.future(); },
        .loadSuperAdmin = [] { return Future<std::optional<SuperAdminSession>>::value(std::nullopt); },
        .hydrateShopSettings = [](const StoreSession&) { return Future<void>::done(); },
        .warmupNotifications = [] { return Future<void>::done(); },
    };
  }

  // readyView counts its calls, which lets a test show that the app is not built early and is
  // built once. The app shares session_ and catalogReady_ with the bootstrap, so the router sees
  // what the restore has set.
  SessionBootstrap* mount(bool customerDisplayOnly) {
    auto readyView = [this]() -> QWidget* {
      ++appsBuilt_;
      return new TamberloApp(h_.scheduler(), {session_, permissions_, catalogReady_}, launcher_, "/login",
                             AppRuntimes::passThrough());
    };
    return h_.mount(new SessionBootstrap(h_.scheduler(), testing::testAssets(), sources(),
                                         {session_, catalogReady_, superAdmin_}, customerDisplayOnly, readyView,
                                         logger_));
  }

  testing::WidgetHarness h_{QSize(1024, 640)};
  testing::SilentUrlLauncher launcher_;
  MemoryLogger logger_;
  // Can be settled once, so each test decides one outcome for the restore.
  Promise<std::optional<StoreSession>> shop_;
  StateHolder<std::optional<StoreSession>> session_;
  StateHolder<StaffPermissionSet> permissions_;
  StateHolder<bool> catalogReady_;
  StateHolder<std::optional<SuperAdminSession>> superAdmin_;
  int appsBuilt_ = 0;
};

TEST_F(SessionBootstrapTest, ShowsTheSplashUntilRestoredThenTheLoginPage) {
  SessionBootstrap* bootstrap = mount(false);
  // The cast proves that the splash is the content now; the same content() is the app after the
  // restore.
  auto* splash = qobject_cast<SplashScreen*>(bootstrap->content());
  ASSERT_TRUE(splash);
  auto* logo = splash->findChild<BrandLogo*>();
  ASSERT_TRUE(logo);
  EXPECT_FALSE(logo->showsFallback()) << "the brand image ships with the assets";
  EXPECT_EQ(logo->width(), SplashScreen::kLogoSize);
  EXPECT_EQ(appsBuilt_, 0) << "no router before the restore ends";
  const QString splashPng = h_.savePng("startup_splash");
  EXPECT_FALSE(splashPng.isEmpty());

  // An empty optional is a successful restore that found no session, which leads to the login
  // page.
  shop_.setValue(std::optional<StoreSession>());
  h_.settle();
  EXPECT_TRUE(bootstrap->isReady());
  auto* app = qobject_cast<TamberloApp*>(bootstrap->content());
  ASSERT_TRUE(app);
  EXPECT_EQ(appsBuilt_, 1);
  auto* page = qobject_cast<PlaceholderPage*>(app->router().page());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->screenName(), "LoginPage");
  EXPECT_TRUE(page->isVisible());
  h_.savePng("startup_login_placeholder");
}

TEST_F(SessionBootstrapTest, AFailedRestoreStillBecomesReady) {
  SessionBootstrap* bootstrap = mount(false);
  // An unreadable session must not lock the user out: the error is logged and the app is built all
  // the same.
  shop_.setError(std::runtime_error("disk gone"));
  h_.settle();
  EXPECT_TRUE(bootstrap->isReady());
  EXPECT_TRUE(logger_.contains("session restore failed: "));
  EXPECT_EQ(appsBuilt_, 1);
}

TEST_F(SessionBootstrapTest, ARestoredSessionOpensTheBootPage) {
  // Starts as true on purpose, so the false expected below shows that a restored session resets
  // it. The catalog then counts as not ready, and the router opens /boot.
  catalogReady_.set(true);
  SessionBootstrap* bootstrap = mount(false);
  shop_.setValue(std::optional<StoreSession>(StoreSession{.storeId = "0812345678", .staffId = "s1"}));
  h_.settle();
  auto* app = qobject_cast<TamberloApp*>(bootstrap->content());
  ASSERT_TRUE(app);
  EXPECT_FALSE(catalogReady_.value());
  EXPECT_EQ(app->router().current().location.path, "/boot");
}

TEST_F(SessionBootstrapTest, TheCustomerDisplayWaitsOnDarkRed) {
  // The promise is never settled here, so this is the screen shown while the restore is still
  // running.
  SessionBootstrap* bootstrap = mount(true);
  ASSERT_TRUE(qobject_cast<CustomerDisplayWaitingScreen*>(bootstrap->content()));
  const QImage image = h_.grab();
  // A point near the corner shows the background colour, away from anything drawn in the middle.
  EXPECT_EQ(image.pixelColor(5, 5), QColor::fromRgba(CustomerDisplayWaitingScreen::kBackground));
  h_.savePng("startup_customer_display_waiting");
}

TEST_F(SessionBootstrapTest, ARemovedBootstrapIsNotTouchedByALateRestore) {
  {
    // A harness of its own, destroyed at the end of this block together with the bootstrap it
    // mounted, while the promise and the state holders live on in the fixture.
    testing::WidgetHarness other(QSize(400, 300));
    other.mount(new SessionBootstrap(
        other.scheduler(), testing::testAssets(), sources(), {session_, catalogReady_, superAdmin_}, false,
        [] { return new QWidget; }, logger_));
  }
  // The restore ends only now, after its bootstrap has gone. The continuation must neither touch
  // the destroyed widget nor sign the shop in, so session_ stays empty.
  shop_.setValue(std::optional<StoreSession>(StoreSession{.storeId = "0812345678"}));
  h_.settle();
  EXPECT_FALSE(session_.value());
}

}  // namespace
}  // namespace tamberlo
