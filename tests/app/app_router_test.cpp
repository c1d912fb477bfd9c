/*
 * Mounts a real AppRouter in a widget harness and checks which page each location ends on. The
 * fixture owns the state holders for session, permissions and catalogue readiness; a test changes
 * one, lets the harness settle, then reads the router's location and page. Most pages are
 * PlaceholderPage widgets whose screen name spells out the values the route passed, so one string
 * comparison covers both the page chosen and its arguments. A router must be mounted before the
 * page helpers are used, since they go through its pointer.
 */
#include "app/app_router.hpp"

#include <gtest/gtest.h>

#include "app/placeholder_page.hpp"
#include "app/route_pages.hpp"
#include "core/router/workspace_page_names.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/frames/super_admin_moved_page.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

StoreSession shopSession() { return StoreSession{.storeId = "0812345678", .storeName = "ร้านทดสอบ", .staffId = "s1"}; }

class AppRouterTest : public ::testing::Test {
 protected:
  // Mounts a new router and keeps a plain pointer to it for the helpers. State set beforehand is
  // what its first routing decision sees, so tests of deep locations sign in first and mount
  // second.
  AppRouter* mount(const std::string& initial = "/login") {
    router_ = h_.mount(new AppRouter(h_.scheduler(), inputs(), launcher_, initial));
    return router_;
  }
  // Hands over the fixture's own holders, which is how a later change to one of them reaches a
  // router that is already mounted.
  RouterInputs inputs() { return {session_, permissions_, catalogReady_}; }
  void signIn(bool catalogReady) {
    session_.set(shopSession());
    // Both values are set before the single settle, so the router has the session and the
    // catalogue state together when it reacts.
    catalogReady_.set(catalogReady);
    h_.settle();
  }
  // Null when the current page is some other widget type, such as the moved page or a test's own
  // till. screen() turns that null into an empty string.
  PlaceholderPage* shown() { return qobject_cast<PlaceholderPage*>(router_->page()); }
  QString screen() { return shown() ? shown()->screenName() : QString(); }

  testing::WidgetHarness h_{QSize(1024, 640)};
  testing::SilentUrlLauncher launcher_;
  StateHolder<std::optional<StoreSession>> session_;
  // Starts with every permission, so a test only has to take away the one it is about.
  StateHolder<StaffPermissionSet> permissions_{allStaffPermissions()};
  StateHolder<bool> catalogReady_;
  AppRouter* router_ = nullptr;
};

TEST_F(AppRouterTest, StartsOnTheLoginPageAndFollowsTheSessionAndCatalogue) {
  mount();
  EXPECT_EQ(router_->current().location.path, "/login");
  EXPECT_EQ(screen(), "LoginPage");

  session_.set(shopSession());
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/boot");
  EXPECT_EQ(screen(), "BootLoadingPage");

  // A ready catalogue alone does not make the router leave /boot. The test therefore plays the
  // boot page's part and calls go("/till") itself.
  catalogReady_.set(true);
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/boot") << "the boot page itself moves on to the till";
  router_->go("/till");
  EXPECT_EQ(screen(), "TillPage");
  // go() replaces what was on the stack: after login, boot and till only one page is left.
  EXPECT_EQ(router_->navigator().depth(), 1);

  session_.set(std::nullopt);
  h_.settle();
  EXPECT_EQ(screen(), "LoginPage");
  // Three state changes were made after mounting: session set, catalogue ready, session cleared.
  // Each has to cause at least one refresh.
  EXPECT_GE(router_->refreshCount(), 3);
}

TEST_F(AppRouterTest, LosingThePagesPermissionMovesToTheTillAtOnce) {
  signIn(true);
  mount("/admin/settings/points");
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->screenName(), "AdminPage");
  // The admin page is a hub that holds the routed page as its detail, so the settings page is
  // looked up one level down.
  auto* detail = qobject_cast<PlaceholderPage*>(shown()->detail());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->screenName(), "SettingsPointsPage");

  // The address is compared, not the screen name, because a rebuilt page would have the same name
  // and yet lose whatever the user had entered.
  QWidget* before = router_->page();
  permissions_.update([](StaffPermissionSet set) {
    set.erase(StaffPermission::reports);
    return set;
  });
  h_.settle();
  EXPECT_EQ(router_->page(), before) << "an unrelated permission keeps the page";

  permissions_.update([](StaffPermissionSet set) {
    set.erase(StaffPermission::pointsSettings);
    return set;
  });
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/till");
  EXPECT_EQ(screen(), "TillPage");
}

TEST_F(AppRouterTest, ShowsTheHubAloneOnTheSettingsPathAndRoutedValuesInPages) {
  signIn(true);
  // The bare settings path is rewritten to /admin, and the hub then has no detail page at all.
  mount("/admin/settings");
  EXPECT_EQ(router_->current().location.path, "/admin");
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->screenName(), "AdminPage");
  EXPECT_EQ(shown()->detail(), nullptr);

  struct Case {
    const char* location;
    QString detailScreen;
  };
  // The report name is matched by exact case: "payments" is passed on, while "Payments" is not
  // recognised and falls back to daily. The two printer locations share one page and differ only
  // in the stickerOnly flag.
  for (const Case& c : {Case{"/admin/reports/detail/payments", "AdminShopReportPage(payments)"},
                        Case{"/admin/reports/detail/Payments", "AdminShopReportPage(daily)"},
                        Case{"/admin/price-tags/printer", "SettingsPrintersPage(stickerOnly: true)"},
                        Case{"/admin/settings/printers", "SettingsPrintersPage(stickerOnly: false)"}}) {
    router_->go(c.location);
    auto* detail = shown() ? qobject_cast<PlaceholderPage*>(shown()->detail()) : nullptr;
    ASSERT_TRUE(detail) << c.location;
    EXPECT_EQ(detail->screenName(), c.detailScreen) << c.location;
  }
}

TEST_F(AppRouterTest, EntryPagesGetTheirValues) {
  mount();
  // The email travels in the extra value and ref in the query string, so the page has to gather
  // its values from both.
  router_->go("/register-shop?ref=R7", QVariantMap{{"email", "a@b.th"}});
  EXPECT_EQ(screen(), "RegisterShopPage(email: a@b.th, ref: R7)");
  // An extra of the wrong type counts as none, giving an empty email. The empty ref shows that
  // nothing carries over from the location before.
  router_->go("/register-shop", QString("not a map"));
  EXPECT_EQ(screen(), "RegisterShopPage(email: , ref: )");
  // A single segment of digits at the root is taken as a public store id, not as an unknown path.
  router_->go("/0812345678");
  EXPECT_EQ(screen(), "PriceCheckPage(storeId: , token: , shortCode: , publicStoreId: 0812345678)");
  // Here the shop comes from the path and the token from the query's key parameter, so
  // publicStoreId stays empty.
  router_->go("/price-check/S1?key=K");
  EXPECT_EQ(screen(), "PriceCheckPage(storeId: S1, token: K, shortCode: , publicStoreId: )");
  router_->go("/m/S1?shop=x");
  EXPECT_EQ(screen(), "MemberJoinPage(storeId: S1, shop: x)");
  router_->go("/share/tax/T9");
  EXPECT_EQ(screen(), "AccountingShareViewerPage(token: T9)");
}

TEST_F(AppRouterTest, TheMovedPlatformPageAndUnknownPaths) {
  signIn(true);
  // Deeper paths collapse to /superadmin, which shows its own widget type. That is why the check
  // casts the page instead of calling shown().
  mount("/superadmin/shops");
  EXPECT_EQ(router_->current().location.path, "/superadmin");
  EXPECT_TRUE(qobject_cast<SuperAdminMovedPage*>(router_->page()));

  router_->go("/a/b");
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->title(), "ไม่พบหน้านี้");
}

// The back control of a placeholder's app bar, when it is shown.
QWidget* backControl(PlaceholderPage* page) {
  PosBackButton* back = page ? page->appBar()->backButton() : nullptr;
  // isVisibleTo() asks whether the button would show if the page did, so the answer does not
  // depend on the window being on screen. The returned child is the widget the tests click.
  return back && back->isVisibleTo(page) ? back->findChild<QWidget*>("pos_back_button") : nullptr;
}

TEST_F(AppRouterTest, APlaceholderOpenedFromTheTillGoesBackToIt) {
  signIn(true);
  mount();
  std::function<void(const std::string&)> pushFromTill;
  // The builder's second argument is the till's push callback. It is only stored once the router
  // builds the till, so go("/till") has to come before pushFromTill is called; an empty
  // std::function throws.
  router_->useTillPage([&](auto, auto push) {
    pushFromTill = push;
    auto* till = new QWidget;
    till->setObjectName("till_stand_in");
    return till;
  });
  router_->go("/till");
  // The till menu's back-office entry.
  pushFromTill("/admin");
  h_.settle();
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->screenName(), "AdminPage");
  QWidget* back = backControl(shown());
  ASSERT_TRUE(back) << "the placeholder shows the app bar's back control";
  h_.savePng("placeholder_with_back_control");
  h_.click(back);
  h_.settle();
  ASSERT_TRUE(router_->page());
  EXPECT_EQ(router_->page()->objectName(), "till_stand_in");
  EXPECT_EQ(router_->navigator().depth(), 1);
  EXPECT_EQ(router_->current().location.path, "/till");
}

TEST_F(AppRouterTest, APlaceholderAloneGoesBackWhereItCameFrom) {
  signIn(true);
  mount("/admin/settings/points");
  // In the hub the hub's back control serves; the detail shows none.
  ASSERT_TRUE(shown());
  EXPECT_TRUE(backControl(shown()));
  EXPECT_FALSE(backControl(qobject_cast<PlaceholderPage*>(shown()->detail())));

  router_->go("/a/b");
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->title(), "ไม่พบหน้านี้");
  // The unknown page was reached with go(), which leaves no page beneath it to pop. Going back
  // therefore has to return to the earlier location, detail included.
  h_.click(backControl(shown()));
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/admin/settings/points");
  EXPECT_EQ(router_->navigator().depth(), 1);
}

TEST_F(AppRouterTest, APlaceholderOpenedFirstLeadsToTheTillOrTheLogin) {
  // Opened first and without a session, the page has no earlier location to return to. Of the two
  // outcomes in the test's name, this one exercises the login.
  mount("/m/S1");
  ASSERT_TRUE(backControl(shown()));
  h_.click(backControl(shown()));
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/login");
}

TEST(AppRouterInitialLocation, LoginUnlessThePlatformGivesAnotherRoute) {
  // Both "/" and an empty string count as no route given; other values pass through unchanged.
  EXPECT_EQ(AppRouter::initialLocation("/"), "/login");
  EXPECT_EQ(AppRouter::initialLocation(""), "/login");
  EXPECT_EQ(AppRouter::initialLocation("/customer-display"), "/customer-display");
  EXPECT_EQ(AppRouter::initialLocation("/till"), "/till");
}

TEST(WorkspacePage, EveryPageHasItsStandIn) {
  // Qt needs an application object before the first widget is created, and this test has no
  // harness to provide one.
  testing::testApplication();
  for (const WorkspacePage name : allWorkspacePages()) {
    // Built with an empty RouteMatch, so each page must also cope with missing route values. The
    // unique_ptr deletes it before the next one is built.
    std::unique_ptr<QWidget> page(workspacePage(name, RouteMatch{}));
    EXPECT_TRUE(page) << workspacePageName(name);
  }
}

}  // namespace
}  // namespace tamberlo
