/*
 * Starts the whole program through AppComposition on a temporary data folder and works its real
 * window with mouse clicks and key presses. Apart from the first test, all of them begin at the
 * login page, sign in to the demo shop, and wait for a part of the till before they send the
 * router anywhere or click on. Start-up and page changes finish while the event loop turns, so
 * results are polled for and not read straight after an action. Pages are recognised by class or
 * object name among the visible widgets, since hidden ones can stay in the window. A last fixture
 * walks the tiles of the back-office hubs there and back.
 */
#include "app/app_composition.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_router.hpp"
#include "app/placeholder_page.hpp"
#include "app/tamberlo_app.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/members/admin_members_page.hpp"
#include "features/admin/members/settings_points_page.hpp"
#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/admin/price_tags/admin_price_tags_page.hpp"
#include "features/admin/price_tags/price_check_setup_page.hpp"
#include "features/admin/price_tags/settings_price_tag_form_page.hpp"
#include "features/admin/settings/devices/settings_printers_page.hpp"
#include "features/admin/settings/shop/settings_shop_page.hpp"
#include "features/admin/shell/admin_page.hpp"
#include "features/auth/login_page.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {
namespace {

// Lets the program's own loop run until `done` holds: its start reads
// files on workers, which a busy machine answers late.
bool runLoopUntil(const std::function<bool()>& done) {
  return testing::turnUntil([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }, done);
}

// Accepts a null window, so it can be polled before the program has made one.
LoginPage* loginPage(QWidget* window) {
  if (!window) return nullptr;
  for (auto* page : window->findChildren<LoginPage*>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

TEST(AppComposition, AFreshInstallOpensTheLoginPageInTheTitledWindow) {
  testing::testApplication();
  TempFolder appSupport;
  auto composition = std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(appSupport.path()));
  auto started = composition->runMain();

  // Both conditions are needed: the start may be done before the page is visible, and the page may
  // show before the start is done.
  ASSERT_TRUE(runLoopUntil([&] { return started.isDone() && loginPage(composition->window()); }));
  EXPECT_FALSE(started.hasError());
  EXPECT_EQ(composition->window()->windowTitle(), "tamberlo");
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  // The expected size depends on the screen: 1280x720 placed 10 pixels in from the corner has to
  // fit the free area. With 1366x728 free, the height needs 10 + 720 = 730, so the window is
  // expected to fill the free area at 1366x728.
  const bool fits = free.contains(QRect(free.topLeft() + QPoint(10, 10), QSize(1280, 720)));
  EXPECT_EQ(composition->window()->size(), fits ? QSize(1280, 720) : free.size());
  const QString png = QDir(testing::binaryDir()).filePath("screenshots/startup_program_window.png");
  QDir(testing::binaryDir()).mkpath("screenshots");
  composition->window()->grab().save(png, "PNG");
  // Ends the program while its data folder still exists; appSupport goes out of scope after this.
  composition.reset();
}

// Runs the program's loop, and its worker threads, until `done` holds.
template <class F>
bool runProgramUntil(F done) {
  // A limit on the steady clock, which does not jump when the system time is set. It keeps a
  // condition that never holds from hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // Handles events for about 5 ms at most, then yields so that worker threads get their turn to
    // deliver results.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::yield();
  }
  // Asked once more, so a condition met in the very last turn still counts. It also means done()
  // runs again after it first succeeded, so it has to bear repeated calls; lambdas that store a
  // widget just store it again.
  return done();
}

// The program started on its own data folder, at the login page.
class ProgramAtLogin : public ::testing::Test {
 protected:
  // The Qt application must exist before any widget is made, hence testApplication() first. A
  // failed ASSERT here makes GoogleTest skip the test body, so tests can rely on window_ being
  // set.
  void SetUp() override {
    testing::testApplication();
    composition_ = std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(appSupport_.path()));
    auto started = composition_->runMain();
    // The condition also fills window_, and its order matters: the window is fetched once the
    // start is done and then searched for the login page.
    ASSERT_TRUE(
        runProgramUntil([&] { return started.isDone() && (window_ = composition_->window()) && loginPage(window_); }));
    window_->resize(1280, 720);  // a desktop till, whose rail holds the drawer entry
  }
  // Ends the program before the fixture's members go. window_ is not to be used after this.
  void TearDown() override { composition_.reset(); }

  // The visible one: a page laid out again leaves its old parts until they are deleted.
  QWidget* shown(const char* name) const {
    for (QWidget* widget : window_->findChildren<QWidget*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // Waits for the widget to show, then clicks its centre; false if it never shows within the
  // limit. True means the click was sent, not that its effect is there, so callers wait for that
  // themselves.
  bool click(const char* name) const {
    QWidget* widget = nullptr;
    if (!runProgramUntil([&] { return (widget = shown(name)) != nullptr; })) return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
  }
  // Into the demo shop as one of its staff (its owner by default), up to
  // the PIN's Enter.
  void signInToTheDemoShop(const char* staffRow = "staff_row_st_demo_owner") const {
    // A failed ASSERT returns from this helper alone. The test then carries on and fails at its
    // own wait for the till.
    ASSERT_TRUE(click("login_demo"));
    ASSERT_TRUE(click(staffRow));
    // Read without waiting, so the PIN field has to be there as soon as the click on the staff row
    // has been handled.
    auto* pin = qobject_cast<QLineEdit*>(shown("staff_pin_field"));
    ASSERT_NE(pin, nullptr);
    // The same PIN is typed whichever staff row was chosen, so the demo cashier signs in with it
    // too.
    QTest::keyClicks(pin, QString::fromStdString(buildSettings().demoOwnerPin));
    // Nothing waits for the sign-in here. Tests look for a part of the till next, so that they
    // don't navigate while it is still under way.
    QTest::keyClick(pin, Qt::Key_Return);
  }

  // Declared before composition_, so the folder is still there when the program is destroyed.
  TempFolder appSupport_;
  std::unique_ptr<AppComposition> composition_;
  QWidget* window_ = nullptr;
};

// The till the program builds has its drawer button wired: in the demo shop
// it answers the demo text.
TEST_F(ProgramAtLogin, TheDemoTillsDrawerButtonAnswersTheDemoText) {
  signInToTheDemoShop();
  // The result is kept and asserted after the picture is saved, so a till that never showed still
  // leaves an image to look at.
  const bool tillShown = click("till_menu_drawer");
  window_->grab().save(QDir(testing::binaryDir()).filePath("screenshots/startup_demo_till.png"), "PNG");
  ASSERT_TRUE(tillShown);
  // Empty while no notice is visible, which lets the wait below poll it before the card appears
  // and print the last text if the wait fails.
  const auto noticeText = [&] {
    for (PosNoticeCard* card : window_->findChildren<PosNoticeCard*>()) {
      if (card->isVisible()) return card->content()->text();
    }
    return QString();
  };
  EXPECT_TRUE(runProgramUntil([&] { return noticeText() == "เดโม่ · จำลองเปิดลิ้นชักเงินแล้ว"; }))
      << noticeText().toStdString();
}

// The members page and the points rule page are the routes' own pages.
TEST_F(ProgramAtLogin, TheMembersRouteAndItsPointsRuleButtonOpenTheirPages) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin/members");
  // Doubles as the check on the members page: this button has to become visible before the points
  // page can open.
  ASSERT_TRUE(click("member_point_rules"));
  EXPECT_TRUE(runProgramUntil([&] {
    for (auto* page : window_->findChildren<SettingsPointsPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  }));
}

// The hub's members tile opens the members page, with its way back to the hub.
TEST_F(ProgramAtLogin, TheHubsMembersTileOpensTheMembersPage) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin");
  ASSERT_TRUE(click("admin_tile_สมาชิก · แต้ม · เงินเซนต์"));
  const auto membersShown = [&] {
    for (auto* page : window_->findChildren<AdminMembersPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  };
  ASSERT_TRUE(runProgramUntil(membersShown));
  QWidget* back = nullptr;
  // Looks for the visible button, as other pages in the window may hold one of the same name.
  for (auto* button : window_->findChildren<QWidget*>("admin_back")) {
    if (button->isVisible()) back = button;
  }
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
  // Both halves count: the members page must be gone from view and the hub's tile must be back, so
  // landing on some third page fails.
  EXPECT_TRUE(runProgramUntil([&] { return !membersShown() && shown("admin_tile_สมาชิก · แต้ม · เงินเซนต์"); }));
}

// The pay sheet's settings link puts the payment settings over the till
// and is done once they close.
TEST_F(ProgramAtLogin, ThePaySheetsSettingsLinkOpensThePaymentSettingsOverTheTill) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  AppRouter& router = window_->findChild<TamberloApp*>()->router();
  // Taken before the link is used, so the check reads as one page more than before, whatever the
  // till's own depth is.
  const int depth = router.navigator().depth();
  Future<void> closed = composition_->paySheetServices().openPaymentSettings(window_);
  ASSERT_TRUE(runProgramUntil([&] { return shown("settings_payments_demo") != nullptr; }));
  EXPECT_EQ(router.navigator().depth(), depth + 1);
  // The future must still be open while the settings are on screen; one that finished on opening
  // would tell the pay sheet too early that they were closed.
  EXPECT_FALSE(closed.isDone());
  router.navigator().maybePop();
  EXPECT_TRUE(runProgramUntil([&] { return closed.isDone(); }));
  EXPECT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
}

// The stock pages are the routes' own pages, each with its way back.
TEST_F(ProgramAtLogin, TheStockRoutesOpenTheirPages) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  // The second column is an object name to wait for; it need not be the page's own, as long as it
  // is visible on that page alone among these routes.
  const struct {
    const char* path;
    const char* page;
  } routes[] = {{"/admin/stock-count", "stockCountSearch"},
                {"/admin/expiry-report", "AdminExpiryReportPage"},
                {"/admin/pack-stock", "AdminPackStockPage"},
                {"/admin/sunk-cost", "AdminSunkCostPage"}};
  for (const auto& route : routes) {
    window_->findChild<TamberloApp*>()->router().go(route.path);
    EXPECT_TRUE(runProgramUntil([&] { return shown(route.page) != nullptr; })) << route.path;
  }
  window_->grab().save(QDir(testing::binaryDir()).filePath("screenshots/startup_demo_sunk_cost.png"), "PNG");
}

// The price-tag page pushes the form and sticker-printer pages; back pops
// them, so the working selection stays and what they saved shows at once.
TEST_F(ProgramAtLogin, ThePriceTagPagesPushTheirSettingsAndComeBackToTheSameSelection) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin/price-tags");
  // The argument carries nothing but its type: callers pass a null pointer cast to the page class
  // they want, and the lambda returns the visible page of that class or null.
  const auto visible = [&]<class P>(P*) -> P* {
    for (P* page : window_->findChildren<P*>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  };
  // Searches inside the given page, so the back button of a page lying beneath cannot be pressed
  // by mistake.
  const auto back = [&](QWidget* page) {
    QWidget* button = page->findChild<PosChromeAppBar*>()->backButton()->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  };
  // Kept for the whole test: later waits compare against this pointer, which proves that the page
  // was uncovered again and not built anew.
  AdminPriceTagsPage* tags = nullptr;
  ASSERT_TRUE(runProgramUntil([&] { return (tags = visible((AdminPriceTagsPage*)nullptr)) != nullptr; }));

  ASSERT_TRUE(click("price_tag_form"));
  SettingsPriceTagFormPage* form = nullptr;
  ASSERT_TRUE(runProgramUntil([&] { return (form = visible((SettingsPriceTagFormPage*)nullptr)) != nullptr; }));
  ASSERT_TRUE(click("price_tag_layout_hotSale"));
  ASSERT_TRUE(click("price_tag_form_save"));
  back(form);
  ASSERT_TRUE(runProgramUntil([&] { return visible((AdminPriceTagsPage*)nullptr) == tags; }));
  // The layout chosen on the form shows in the summary although the page was not reopened, so the
  // page has to take up the saved change by itself.
  EXPECT_TRUE(tags->summary()->text().endsWith("HOT SALE")) << tags->summary()->text().toStdString();

  // Typed before leaving for the printer page. The text lives in the page, so a rebuilt page would
  // come back with an empty field.
  QTest::keyClicks(tags->searchField(), "zz");
  ASSERT_TRUE(click("price_tag_printer"));
  SettingsPrintersPage* printer = nullptr;
  ASSERT_TRUE(runProgramUntil([&] { return (printer = visible((SettingsPrintersPage*)nullptr)) != nullptr; }));
  back(printer);
  ASSERT_TRUE(runProgramUntil([&] { return visible((AdminPriceTagsPage*)nullptr) == tags; }))
      << "the same page, not a fresh one";
  EXPECT_EQ(tags->searchField()->text(), "zz") << "its working state survives the printer page";

  window_->findChild<TamberloApp*>()->router().go("/admin/products/price-check");
  EXPECT_TRUE(runProgramUntil([&] { return visible((PriceCheckSetupPage*)nullptr) != nullptr; }));
}

// The program's till follows its window: each resize lays it out for the new width.
TEST_F(ProgramAtLogin, TheTillLaysItselfOutAgainAtEachWindowSize) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("desktop_cart_panel") != nullptr; }));
  // The cart does not simply scale with the window: 1280 and 1366 give it about 32 percent (410
  // and 437), 1920 stops at 460, or 24 percent, and 1024 gives 310, about 30 percent. The last
  // size follows a smaller one, so growing again is covered as well.
  const struct {
    QSize size;
    int cart;
  } sizes[] = {{{1920, 1080}, 460}, {{1280, 720}, 410}, {{1024, 600}, 310}, {{1366, 768}, 437}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size.width());
    window_->resize(c.size);
    QWidget* cart = nullptr;
    // Polled, since the new layout may arrive some turns after the resize. The cart is fetched
    // afresh each time because laying out again can replace it.
    EXPECT_TRUE(runProgramUntil([&] { return (cart = shown("desktop_cart_panel")) && cart->width() == c.cart; }));
    const QWidget* title = shown("sale_header_shop_name");
    const QWidget* tools = shown("sale_header_tools");
    ASSERT_TRUE(cart && title && tools);
    // Gives the widget's last pixel column, hence width - 1. With first columns on the other side,
    // a strict less-than means that two parts share no pixel.
    const auto right = [this](const QWidget* w) { return w->mapTo(window_, QPoint(w->width() - 1, 0)).x(); };
    const auto left = [this](const QWidget* w) { return w->mapTo(window_, QPoint(0, 0)).x(); };
    EXPECT_LT(right(title), left(tools));
    EXPECT_LT(right(tools), left(cart));
    // The window's last column is width - 1, so at 1280 the cart may reach 1279 but not go past
    // it.
    EXPECT_LE(right(cart), window_->width() - 1);
  }
}

// The back office's tax, expense and adjustment routes are their own pages.
TEST_F(ProgramAtLogin, ThePurchaseTaxExpensesAndAdjustmentRoutesOpenTheirPages) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  AppRouter& router = window_->findChild<TamberloApp*>()->router();
  // Each location is paired with the object name its page must show under. The router is sent from
  // one to the next without returning to the till.
  for (const auto& [location, page] : std::vector<std::pair<std::string, const char*>>{
           {"/admin/purchase-tax", "AdminPurchaseTaxPage"},
           {"/admin/expenses", "AdminExpensesPage"},
           {"/admin/reports/adjustment-summary", "SalesAdjustmentSummaryPage"}}) {
    router.go(location);
    EXPECT_TRUE(runProgramUntil([&] { return shown(page) != nullptr; })) << location;
  }
}

TEST_F(ProgramAtLogin, TheShopProfileRouteOpensThePageWithTheDemoShopsCard) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin/settings/shop");
  EXPECT_TRUE(runProgramUntil([&] {
    for (auto* page : window_->findChildren<SettingsShopPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  }));
  // Waited for separately, as the card may appear later than the page that holds it.
  EXPECT_TRUE(runProgramUntil([&] { return shown("demo_shop_security_card") != nullptr; }));
}

// The old tax settings link shows the shop profile page itself.
TEST_F(ProgramAtLogin, TheOldTaxLinkShowsTheShopProfilePage) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  AppRouter& router = window_->findChild<TamberloApp*>()->router();
  router.go("/admin/settings/tax");
  EXPECT_TRUE(runProgramUntil([&] {
    for (auto* page : window_->findChildren<SettingsShopPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  }));
  // The old location stays on record, so the page is shown under it and not reached by a redirect.
  EXPECT_EQ(router.current().location.path, "/admin/settings/tax");
}

// Every workspace page has its real page registered by its area: none is
// left to its stand-in. The back-office hub is the shell around them.
TEST_F(ProgramAtLogin, EveryWorkspacePageIsRegistered) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  AppRouter& router = window_->findChild<TamberloApp*>()->router();
  EXPECT_TRUE(router.hasAdminHub());
  // Runs over the full list and not a hand-picked one, so a page added there without being
  // registered fails here.
  for (const WorkspacePage page : allWorkspacePages()) {
    // The hub has no entry among the workspace pages to ask for; hasAdminHub() above covers it.
    if (page == WorkspacePage::adminPage) continue;
    EXPECT_TRUE(router.workspacePages().has(page)) << workspacePageName(page);
  }
}

// Every tile of the back office's three hubs opens its page, and that
// page's back control returns to the hub it was opened from, for the owner
// and for a cashier with the default rights.
class TileWalk : public ProgramAtLogin {
 protected:
  AppRouter& router() const { return window_->findChild<TamberloApp*>()->router(); }
  // Searches the router's top page and not the whole window, so tiles of a hub lying beneath are
  // not found.
  AdminHubTile* shownTile(const QString& title) const {
    for (auto* tile : router().page()->findChildren<AdminHubTile*>()) {
      if (tile->isVisible() && tile->title() == title) return tile;
    }
    return nullptr;
  }
  // Goes to the hub as a side effect. It returns titles and not widgets, because walking leaves
  // the hub and its tiles may not survive that; shownTile() finds each one again.
  std::vector<QString> routedTiles(const std::string& hub) const {
    router().go(hub);
    EXPECT_TRUE(runProgramUntil([&] { return !router().page()->findChildren<AdminHubTile*>().isEmpty(); })) << hub;
    std::vector<QString> titles;
    for (auto* tile : router().page()->findChildren<AdminHubTile*>()) {
      // The till functions return to the till; the hub's own test runs them.
      const bool tillFunction = hub == "/admin" && !tile->route();
      // A title is listed once even if several tiles bear it, since shownTile() would find the
      // same first tile for each of them.
      const bool listed = std::find(titles.begin(), titles.end(), tile->title()) != titles.end();
      if (tile->isVisible() && !tillFunction && !listed) titles.push_back(tile->title());
    }
    return titles;
  }
  // The page shown on top: the hub's detail, or the page itself.
  QWidget* shownPage() const {
    QWidget* page = router().page();
    if (auto* admin = qobject_cast<AdminPage*>(page); admin && admin->detail()) return admin->detail();
    return page;
  }
  // Pages bring one of two back controls, the app bar's or the hub's. The visible one is returned,
  // or null if the page offers neither.
  QWidget* backControl() const {
    for (const char* name : {"pos_back_button", "admin_back"}) {
      for (auto* button : router().page()->findChildren<QWidget*>(name)) {
        if (button->isVisible()) return button;
      }
    }
    return nullptr;
  }
  // Returns the number of tiles walked.
  int walk(const std::string& hub) {
    const std::vector<QString> titles = routedTiles(hub);
    for (const QString& title : titles) {
      SCOPED_TRACE(hub + " · " + title.toStdString());
      router().go(hub);
      AdminHubTile* tile = nullptr;
      EXPECT_TRUE(runProgramUntil([&] { return (tile = shownTile(title)) != nullptr; }));
      // The failure is already recorded; going on to the next tile keeps one bad tile from hiding
      // the results of the rest.
      if (!tile) continue;
      // Remembered to notice the change of page: until the router has another page on top,
      // shownPage() would still give the hub.
      const QWidget* before = router().page();
      QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
      EXPECT_TRUE(runProgramUntil([&] { return router().page() != before && shownPage()->isVisible(); }));
      QWidget* page = shownPage();
      // Copied now because the message after the back click uses it, when the page itself may
      // already be deleted.
      const std::string name = page->objectName().toStdString();
      EXPECT_FALSE(qobject_cast<PlaceholderPage*>(page)) << "a stand-in";
      // A person without the right to a page is sent to the till, so ending there means the hub
      // showed a tile that the router refuses.
      EXPECT_NE(router().current().location.path, "/till") << "refused";
      EXPECT_NE(name, "TillPage");
      QWidget* back = backControl();
      EXPECT_TRUE(back) << name;
      if (!back) continue;
      QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
      // The path alone is not enough: it can already name the hub while the pushed page is on top,
      // so the tile has to be visible as well.
      EXPECT_TRUE(runProgramUntil([&] { return router().current().location.path == hub && shownTile(title); }))
          << "back from " << name << " reached " << router().current().location.path;
    }
    // Counts the tiles listed, including those that failed. Callers compare it with a fixed
    // number, because a hub without tiles would otherwise pass with nothing walked.
    return static_cast<int>(titles.size());
  }
};

// The products hub opened from the back office, then each of its pages:
// back twice returns through the products hub to the back office's home.
TEST_F(TileWalk, BackFromEachProductsPageLeavesTheProductsHubItsOwnWayBack) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  const std::vector<QString> titles = routedTiles("/admin/products");
  ASSERT_EQ(titles.size(), 7u);
  // Reports by its return value so that the ASSERT stands in the test body, where a failure ends
  // the test and not just the lambda.
  const auto tap = [&](const QString& title) {
    AdminHubTile* tile = nullptr;
    if (!runProgramUntil([&] { return (tile = shownTile(title)) != nullptr; })) return false;
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    return true;
  };
  const auto back = [&] {
    QWidget* control = backControl();
    if (control) QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return control != nullptr;
  };
  // All three parts are needed: the products hub is an AdminPage as well, but with a detail, and a
  // pushed page can leave /admin on record.
  const auto atHome = [&] {
    auto* admin = qobject_cast<AdminPage*>(router().page());
    return admin && !admin->detail() && router().current().location.path == "/admin";
  };
  for (const QString& title : titles) {
    SCOPED_TRACE(title.toStdString());
    router().go("/admin");
    ASSERT_TRUE(runProgramUntil(atHome));
    ASSERT_TRUE(tap("สินค้าและสต็อก"));
    ASSERT_TRUE(tap(title));
    // Waits until the products hub is out of view. Pressed too early, back would hit the hub's own
    // control and skip the page under test.
    ASSERT_TRUE(runProgramUntil([&] { return !shownTile(title); }));
    ASSERT_TRUE(back());
    ASSERT_TRUE(runProgramUntil([&] { return shownTile(title) != nullptr; })) << "back on the products hub";
    // The hub was itself pushed from home, so its way back must have survived opening and closing
    // a page on top of it.
    ASSERT_TRUE(back());
    EXPECT_TRUE(runProgramUntil(atHome)) << "the products hub's back reached " << router().current().location.path;
  }
}

TEST_F(TileWalk, EveryTileOpensAndComesBackForTheOwner) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  // Tiles of this hub without a route are skipped by the walk, so the count is smaller than the
  // number of tiles on screen. A routed tile added or removed changes these numbers.
  EXPECT_EQ(walk("/admin"), 20);
  EXPECT_EQ(walk("/admin/products"), 7);
  EXPECT_EQ(walk("/admin/reports"), 30);
}

TEST_F(TileWalk, EveryTileOpensAndComesBackForADefaultCashier) {
  signInToTheDemoShop("staff_row_st_demo_cashier");
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  // Only the home hub is walked: the products and reports tiles are hidden from a cashier with
  // default rights, and their routes lead to the till.
  EXPECT_EQ(walk("/admin"), 10);
}

}  // namespace
}  // namespace tamberlo
