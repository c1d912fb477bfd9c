#include "features/admin/shell/admin_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/app_router.hpp"
#include "app/placeholder_page.hpp"
#include "features/admin/parts/admin_hub_tile.hpp"
#include "services/notifications/store_notification_log.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

// The till's stand-in: runs the pending till function once after it shows.
class FakeTill : public QLabel {
 public:
  // Keeps references to the holder, the scheduler and the list, so they have to outlive both the
  // label and the tasks it posts. The fixture supplies them.
  FakeTill(StateHolder<std::optional<TillMenu>>& pending, Scheduler& scheduler, std::vector<TillMenu>& ran)
      : QLabel("till") {
    setObjectName("fake_till");
    watch_ = pending.listen(
        [&pending, &scheduler, &ran, alive = std::weak_ptr<bool>(alive_)](const std::optional<TillMenu>& entry) {
          // An emptied holder has nothing to run, so the reset made by the task below posts no
          // further task.
          if (!entry) return;
          scheduler.post([&pending, &ran, alive] {
            // Checked again when the task runs: the label may be gone by then, or an earlier task
            // may have emptied the holder. Two tasks posted for one entry therefore add it to ran
            // once.
            if (!alive.lock() || !pending.value()) return;
            // Copied before the reset, which empties the value being read here.
            ran.push_back(*pending.value());
            pending.set(std::nullopt);
          });
        });
  }

 private:
  // Expires with the label. Posted tasks hold a weak copy, so they can tell that the label is gone
  // without touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription watch_;
};

class AdminHubRouteTest : public ::testing::Test {
 protected:
  // Sign in before calling this, as it goes straight to the initial path. The window is sized
  // first, so the hub is laid out for that size from the start.
  AppRouter* mount(const std::string& initial, QSize size = {1280, 720}) {
    world.harness.resize(size);
    world.hub.catalog.catalogReadyProvider.set(true);
    RouterInputs inputs{world.hub.sessionProvider, world.hub.staffPermissionsProvider(),
                        world.hub.catalog.catalogReadyProvider};
    router = new AppRouter(world.harness.scheduler(), inputs, launcher, "/login");
    router->useTillPage([this](auto, auto) { return new FakeTill(pending, world.harness.scheduler(), ran); });
    // The hub gets the location twice: path is fixed when the page is built, while currentPath
    // asks the router at each call. The two differ for a page that was pushed, because a push
    // leaves the router's recorded location as it was.
    router->useAdminHub([this](QWidget* detail, const std::string& path) -> QWidget* {
      return new AdminPage({.shared = world.hub,
                            .access = world.staffAccess(),
                            .notifications = world.hub.notificationStoreProvider(),
                            .log = world.hub.shopNotificationLogProvider(),
                            .pendingTillMenu = pending,
                            .currentPath = [this] { return router->current().location.path; },
                            .path = path,
                            .go = [this](const std::string& l) { router->go(l); },
                            .push = [this](const std::string& l) { router->push(l); },
                            .pushAccountPrivacy = [this](QWidget*) { privacyOpened++; },
                            .signOutShop = [this] { world.hub.sessionProvider.set(std::nullopt); }},
                           detail);
    });
    world.harness.mount(router);
    router->go(initial);
    world.harness.settle();
    return router;
  }
  // May be called again on a mounted router to swap the person. Every role but cashier counts as
  // admin. Permissions left out stay null, which is not the same as an explicit set: the access
  // test expects 17 tiles for a cashier with null and 9 for one whose set holds just staff.
  void signIn(StaffRole role, std::optional<StaffPermissionSet> permissions = {}) {
    world.hub.sessionProvider.set(StoreSession{.storeId = testing::SharePageWorld::kShop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = "st_1",
                                               .staffName = "แก้ว",
                                               .isAdmin = role != StaffRole::cashier,
                                               .staffRole = role,
                                               .permissions = permissions});
  }
  // Null when the page on top is of another class, such as the till, so settle on a hub route
  // before using the result.
  AdminPage* hub() { return qobject_cast<AdminPage*>(router->page()); }
  std::string path() { return router->current().location.path; }
  // The screen on top: the hub's detail (its placeholder's screen name or
  // the page's class), or the page itself.
  QString topScreen() {
    QWidget* page = router->page();
    if (auto* admin = qobject_cast<AdminPage*>(page)) page = admin->detail() ? admin->detail() : admin;
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(page)) return placeholder->screenName();
    return page->objectName();
  }
  // Qt calls a widget visible only if its parents are shown too, so tiles on a hidden grid are
  // left out along with tiles hidden one by one.
  std::vector<AdminHubTile*> homeTiles() {
    std::vector<AdminHubTile*> tiles;
    for (auto* tile : hub()->findChildren<AdminHubTile*>()) {
      if (tile->isVisible()) tiles.push_back(tile);
    }
    return tiles;
  }
  // A button without the "selected" property reads as false. The whole list is returned so that
  // comparing it with a single title also proves that no second row is marked.
  std::vector<QString> markedRows() const {
    std::vector<QString> titles;
    for (auto* row : router->page()->findChildren<QAbstractButton*>()) {
      if (row->isVisible() && row->property("selected").toBool()) titles.push_back(row->text());
    }
    return titles;
  }
  // Walks through all rows of that name, since the first match may be a hidden one. Null also
  // tells that the menu is not on screen, as with a closed drawer.
  QWidget* menuRow(const QString& title) {
    for (auto* row : router->page()->findChildren<QAbstractButton*>("shop_menu_" + title)) {
      if (row->isVisible()) return row;
    }
    return nullptr;
  }

  testing::SharePageWorld world;
  QtUrlLauncher launcher;
  // Written through the hub and emptied by FakeTill. Both must be given this same holder, or a
  // function chosen in the menu never reaches the till.
  StateHolder<std::optional<TillMenu>> pending;
  // A list and not a flag, so that a function run twice shows up as two entries.
  std::vector<TillMenu> ran;
  // Null until mount(), which lets tests that loop over people or sizes mount on the first round
  // only.
  AppRouter* router = nullptr;
  int privacyOpened = 0;
};

// Per person: the tiles shown, and through the router that each shown
// tile's route opens while a hidden tile's route lands on the till.
TEST_F(AdminHubRouteTest, AccessRulesAgreeWithTheRouter) {
  // The tile count takes in entries without a route. Titles in hiddenWithRoute must name entries
  // that do have one, because the test reads that route without a check.
  struct Row {
    const char* who;
    StaffRole role;
    std::optional<StaffPermissionSet> permissions;
    int tiles;
    std::vector<QString> hiddenWithRoute;
  };
  // The manager is given allStaffPermissions() and still gets 25 tiles to the owner's 27, so the
  // role itself counts too. The cashier with staff gets fewer tiles than the plain cashier, so an
  // explicit set replaces the defaults and does not add to them.
  const Row rows[] = {
      {"owner", StaffRole::owner, {}, 27, {}},
      {"manager", StaffRole::admin, allStaffPermissions(), 25, {}},
      {"cashier", StaffRole::cashier, {}, 17, {"สินค้าและสต็อก", "รายงาน", "พนักงานร้าน"}},
      {"cashier with staff",
       StaffRole::cashier,
       StaffPermissionSet{StaffPermission::staff},
       9,
       {"สินค้าและสต็อก", "การแจ้งเตือน", "ช่องทางชำระเงิน"}},
  };
  // A hidden tile is missing from the person's own entries, so its route is looked up in this
  // fuller list.
  const auto ownerTiles = adminHubEntries(allStaffPermissions(), true, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.who);
    signIn(row.role, row.permissions);
    if (!router) mount("/admin");
    // From the second person on, the router still stands where the one before was last sent, so
    // each round starts again from the hub.
    router->go("/admin");
    world.harness.settle();
    ASSERT_TRUE(hub());
    // A copy, because the loops below leave the hub while still reading it.
    const auto shown = hub()->entries();
    EXPECT_EQ(static_cast<int>(shown.size()), row.tiles);
    // Entries and visible tiles are counted separately: the first covers the access rules, the
    // second that the grid shows what they allow.
    EXPECT_EQ(static_cast<int>(homeTiles().size()), row.tiles);
    for (const AdminHubEntry& entry : shown) {
      if (!entry.route) continue;
      router->go(*entry.route);
      world.harness.settle();
      EXPECT_EQ(path(), *entry.route) << entry.title.toStdString();
    }
    for (const QString& title : row.hiddenWithRoute) {
      auto hidden = std::find_if(ownerTiles.begin(), ownerTiles.end(), [&](auto& e) { return e.title == title; });
      // A mistyped title stops here. Without this it would pass as hidden, and the route would be
      // read from the end of the list.
      ASSERT_NE(hidden, ownerTiles.end());
      EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [&](auto& e) { return e.title == title; }));
      router->go(*hidden->route);
      world.harness.settle();
      EXPECT_EQ(path(), "/till") << title.toStdString();
    }
  }
}

// Opens each routed entry twice, by its tile and by its menu row. The tile pushes, so the depth
// goes from 1 to 2 and back to 1; the row navigates, so the recorded path itself becomes the
// entry's route.
TEST_F(AdminHubRouteTest, EveryHomeTileAndMenuRowOpensItsRoute) {
  signIn(StaffRole::owner);
  mount("/admin");
  const auto entries = hub()->entries();
  for (const AdminHubEntry& entry : entries) {
    if (!entry.route) continue;
    SCOPED_TRACE(entry.title.toStdString());
    router->go("/admin");
    world.harness.settle();
    AdminHubTile* tile = hub()->findChild<AdminHubTile*>("admin_tile_" + entry.title);
    ASSERT_TRUE(tile);
    world.harness.click(tile);
    world.harness.settle();
    // Pushed: the location on record stays the hub's.
    EXPECT_EQ(world.harness.navigator().depth(), 1);
    EXPECT_EQ(router->navigator().depth(), 2);
    EXPECT_FALSE(topScreen().isEmpty());
    auto* back = router->page()->findChild<QToolButton*>("admin_back");
    // Pages under /admin must offer the hub's own back button. Others, such as the till's pages,
    // are popped through the navigator.
    if (entry.route->starts_with("/admin")) {
      ASSERT_TRUE(back && back->isVisible());
      world.harness.click(back);
    } else {
      router->navigator().maybePop();
    }
    world.harness.settle();
    EXPECT_EQ(router->navigator().depth(), 1);
    EXPECT_TRUE(hub());

    // Set by hand so that the check after the click proves the row turned it off; left false, that
    // check would pass without the row doing anything.
    world.hub.shopServicesOverlayOpenProvider.set(true);
    QWidget* row = menuRow(entry.title);
    ASSERT_TRUE(row);
    world.harness.click(row);
    world.harness.settle();
    EXPECT_EQ(path(), *entry.route);
    EXPECT_FALSE(world.hub.shopServicesOverlayOpenProvider.value());
  }
}

TEST_F(AdminHubRouteTest, ReportsNavigatesWhenAlreadyOnReports) {
  signIn(StaffRole::owner);
  mount("/admin/reports");
  // The menu's home row has to leave the detail for the bare hub, after which the same detail is
  // opened again by its route.
  world.harness.click(menuRow("จัดการร้าน"));
  world.harness.settle();
  EXPECT_EQ(path(), "/admin");
  router->go("/admin/reports");
  world.harness.settle();
  // The reports page stands in the detail pane; the grid is the hub's own.
  EXPECT_TRUE(hub()->detail());
  EXPECT_TRUE(menuRow("รายงาน"));
}

TEST_F(AdminHubRouteTest, ATillFunctionFromTheDrawerRunsOnceOnTheTill) {
  signIn(StaffRole::owner);
  mount("/admin", {900, 720});
  auto* menuButton = hub()->findChild<QToolButton*>("shop_menu_button");
  ASSERT_TRUE(menuButton && menuButton->isVisible());
  world.harness.click(menuButton);
  world.harness.settle();
  // Must hold before the row is looked up: with the drawer closed menuRow() finds no visible row
  // and returns null.
  ASSERT_TRUE(hub()->drawerOpen());
  world.harness.click(menuRow("คิดเลข"));
  world.harness.settle();
  EXPECT_EQ(path(), "/till");
  EXPECT_EQ(ran, std::vector<TillMenu>{TillMenu::calculator});
  // Leaves the till and returns to it. A function still waiting in the holder would run again and
  // give ran a second entry.
  router->go("/admin");
  world.harness.settle();
  router->go("/till");
  world.harness.settle();
  EXPECT_EQ(ran, std::vector<TillMenu>{TillMenu::calculator});
}

TEST_F(AdminHubRouteTest, SideMenuOrDrawerBySize) {
  signIn(StaffRole::owner);
  struct Case {
    QSize size;
    bool sideMenu;
  };
  // The sizes sit on both limits: 1024x500 still has the side menu, while one pixel less in width
  // (1023) or in height (499) turns it into a drawer, however large the other side is.
  const Case cases[] = {{{1023, 720}, false}, {{1024, 500}, true}, {{1280, 499}, false}, {{1920, 1080}, true}};
  mount("/admin");
  for (const Case& c : cases) {
    world.harness.resize(c.size);
    world.harness.settle();
    auto* button = hub()->findChild<QToolButton*>("shop_menu_button");
    // A missing button counts the same as a hidden one. Together with the row check below, this
    // proves that exactly one way to the menu is offered at each size.
    EXPECT_EQ(!(button && button->isVisible()), c.sideMenu) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(menuRow("จัดการร้าน") != nullptr, c.sideMenu);
  }
}

// Each page marks its own row: a page pushed from the grid is not on the
// router's record, and the hub beneath keeps its own mark when it rebuilds.
TEST_F(AdminHubRouteTest, TheMenuMarksThePageShownNotTheOneLeft) {
  signIn(StaffRole::owner);
  mount("/admin");
  auto marked = [this] { return markedRows(); };
  EXPECT_EQ(marked(), std::vector<QString>{"จัดการร้าน"});
  // A tile click pushes, so the router's record still says /admin while the new page must mark its
  // own row. The menu click that follows navigates and changes the record.
  world.harness.click(hub()->findChild<AdminHubTile*>("admin_tile_สินค้าและสต็อก"));
  world.harness.settle();
  EXPECT_EQ(marked(), std::vector<QString>{"สินค้าและสต็อก"});
  world.harness.click(menuRow("รายงาน"));
  world.harness.settle();
  EXPECT_EQ(marked(), std::vector<QString>{"รายงาน"});
  world.harness.click(menuRow("จัดการร้าน"));
  world.harness.settle();
  world.harness.click(hub()->findChild<AdminHubTile*>("admin_tile_บันทึกค่าใช้จ่าย"));
  world.harness.settle();
  EXPECT_EQ(marked(), std::vector<QString>{"บันทึกค่าใช้จ่าย"});
  // The hub beneath rebuilds while the pushed page is shown.
  logStaffClockOut(world.hub.shopNotificationLogProvider(), "แก้ว", testing::SharePageWorld::kShop);
  world.harness.settle();
  world.harness.click(router->page()->findChild<QToolButton*>("admin_back"));
  world.harness.settle();
  // Had the rebuild taken its mark from the page then on top, the expenses row would still be
  // marked here.
  EXPECT_EQ(marked(), std::vector<QString>{"จัดการร้าน"});
}

// A page of the till pushed from the grid marks its row as well, and on a
// small till the menu scrolls to a marked row that lies below its fold.
TEST_F(AdminHubRouteTest, TheMenuMarksEveryPageAndScrollsItsRowIntoView) {
  signIn(StaffRole::owner);
  mount("/admin", {1024, 600});
  router->workspacePages().use(WorkspacePage::salesHistoryPage, [](const RouteMatch&, auto) {
    return new PosWorkspace(new PosChromeAppBar("ประวัติการขาย"), new QWidget);
  });
  // Climbs to the nearest scroll area and places the row in its viewport's coordinates. The whole
  // row has to fit, so one cut off at the edge fails, as does a row outside any scroll area.
  const auto inView = [](QWidget* row) {
    QWidget* up = row;
    while (up && !qobject_cast<QScrollArea*>(up)) up = up->parentWidget();
    auto* scroll = qobject_cast<QScrollArea*>(up);
    return scroll && scroll->viewport()->rect().contains(QRect(row->mapTo(scroll->viewport(), QPoint()), row->size()));
  };
  for (const QString pushed : {"ประวัติการขาย", "แจ้งปัญหาการใช้งานระบบ POS"}) {
    router->go("/admin");
    world.harness.settle();
    // The checks follow the click without a settle(), so the mark and the scroll position have to
    // be right by then.
    world.harness.click(hub()->findChild<AdminHubTile*>("admin_tile_" + pushed));
    EXPECT_EQ(router->navigator().depth(), 2);
    EXPECT_EQ(markedRows(), std::vector<QString>{pushed});
    ASSERT_TRUE(menuRow(pushed));
    EXPECT_TRUE(inView(menuRow(pushed))) << pushed.toStdString();
  }
  // The same demand for pages reached by location. A page below a menu entry marks that entry:
  // /admin/products/list marks the products row. /till/history marks its row although it lies
  // outside /admin.
  const struct {
    const char* path;
    const char* title;
  } cases[] = {{"/admin/after-sales", "แจ้งปัญหาการใช้งานระบบ POS"},
               {"/admin/notifications", "การแจ้งเตือน"},
               {"/admin/products/list", "สินค้าและสต็อก"},
               {"/till/history", "ประวัติการขาย"}};
  for (const auto& c : cases) {
    router->go(c.path);
    world.harness.settle();
    EXPECT_EQ(markedRows(), std::vector<QString>{c.title}) << c.path;
    QWidget* row = menuRow(c.title);
    ASSERT_TRUE(row) << c.path;
    EXPECT_TRUE(inView(row)) << c.path;
  }
  world.harness.savePng("admin_menu_marked_1024x600");
}

// Thai writes blanks between phrases only: a subtitle's line ends where a
// blank follows, never inside "(เรทป้ายร้าน)", "พิมพ์สลิป", "ใกล้หมดอายุ"
// or "ขั้นบันได".
TEST_F(AdminHubRouteTest, TileSubtitlesBreakBetweenPhrases) {
  signIn(StaffRole::owner);
  for (QSize size : {QSize(1280, 720), QSize(1024, 600)}) {
    if (!router) mount("/admin", size);
    world.harness.resize(size);
    world.harness.settle();
    // Counts the subtitles that were really checked; if none wrapped at a size, the loop would
    // prove nothing.
    int wrapped = 0;
    for (AdminHubTile* tile : homeTiles()) {
      const QStringList lines = tile->subtitleLinesShown();
      if (lines.size() < 2) continue;
      ++wrapped;
      const QString& subtitle = tile->subtitle();
      ASSERT_TRUE(subtitle.startsWith(lines[0]));
      // The character after the first line's text is the one the break fell on. With "ab cd" split
      // into "ab" and "cd", index 2 is the blank; a split after "a" would find "b" at index 1 and
      // fail.
      EXPECT_TRUE(subtitle.at(lines[0].size()).isSpace())
          << size.width() << ": " << lines[0].toStdString() << " | " << lines[1].toStdString();
    }
    EXPECT_GT(wrapped, 0) << size.width();
  }
}

TEST_F(AdminHubRouteTest, SearchFiltersHomeAndMenuButNotBesideADetail) {
  signIn(StaffRole::owner);
  mount("/admin");
  QLineEdit* search = hub()->searchField();
  search->setText("ไม่มีเมนูนี้");
  world.harness.settle();
  EXPECT_TRUE(homeTiles().empty());
  EXPECT_TRUE(hub()->findChild<QLabel*>("admin_home_not_found")->isVisible());
  EXPECT_TRUE(hub()->findChild<QLabel*>("shop_menu_not_found"));
  // Blanks alone filter nothing, so the full grid returns, yet the field is not empty and keeps
  // its clear button.
  search->setText("   ");
  world.harness.settle();
  EXPECT_EQ(homeTiles().size(), hub()->entries().size());
  EXPECT_TRUE(hub()->findChild<QAction*>("shop_menu_search_clear")->isVisible());
  search->setText("line");
  world.harness.settle();
  EXPECT_EQ(homeTiles().size(), 2u);
  EXPECT_FALSE(menuRow("สินค้าและสต็อก"));
  // The products row was filtered out a moment ago; beside a detail the menu has to list it again.
  router->go("/admin/products/list");
  world.harness.settle();
  EXPECT_TRUE(menuRow("สินค้าและสต็อก"));
}

TEST_F(AdminHubRouteTest, TheUnreadSubtitleAndTheHeaderFollowTheirSources) {
  signIn(StaffRole::owner);
  mount("/admin");
  EXPECT_EQ(hub()->findChild<QLabel*>("active_shop_header_id")->text(),
            QString("รหัสร้าน ") + testing::SharePageWorld::kShop);
  // Finds the tile anew at each call, as a rebuild of the hub may replace it.
  auto notificationSubtitle = [this] { return hub()->findChild<AdminHubTile*>("admin_tile_การแจ้งเตือน")->subtitle(); };
  EXPECT_EQ(notificationSubtitle(), "สต็อกใกล้หมด · ใกล้หมดอายุ · เพิ่มสินค้าใหม่ · กะ · ใบเสร็จ");
  logStaffClockOut(world.hub.shopNotificationLogProvider(), "แก้ว", testing::SharePageWorld::kShop);
  world.harness.settle();
  // Waits for the start of the text only, so a wrong ending shows up below as a readable mismatch
  // and not as a wait that runs out.
  world.runUntil([&] { return notificationSubtitle().startsWith("ยังไม่อ่าน 1"); });
  EXPECT_EQ(notificationSubtitle(), "ยังไม่อ่าน 1 รายการ · สต็อก · หมดอายุ · เพิ่มสินค้า");
}

TEST_F(AdminHubRouteTest, SignOutAsksLogsTheClockOutAndGoesToTheLogin) {
  signIn(StaffRole::owner);
  mount("/admin");
  // Opens the dialog and presses the button with the given text. A failed ASSERT leaves just this
  // lambda, so the test goes on to the checks after the call.
  auto answer = [this](const QString& button) {
    world.harness.click(router->page()->findChild<QAbstractButton*>("shop_menu_logout"));
    world.harness.settle();
    auto* frame = world.harness.window().findChild<PosDialogFrame*>("admin_sign_out_dialog");
    ASSERT_TRUE(frame);
    QPushButton* pressed = nullptr;
    for (auto* b : frame->findChildren<QPushButton*>()) {
      if (b->text() == button) pressed = b;
    }
    ASSERT_TRUE(pressed);
    world.harness.click(pressed);
    world.harness.settle();
  };
  // Cancelling comes first, while there is still a session to keep; the second answer ends it.
  answer("ยกเลิก");
  EXPECT_EQ(path(), "/admin");
  EXPECT_TRUE(world.hub.sessionProvider.value());
  answer("ออกจากระบบ");
  EXPECT_FALSE(world.hub.sessionProvider.value());
  EXPECT_EQ(path(), "/login");
  const auto notes = world.hub.notificationStoreProvider().items();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().body, "แก้ว · ออกจากระบบ");
}

// Writes pictures and holds no expectations. The sizes cover the side menu, the drawer layout
// closed and open, and a detail beside the menu.
TEST_F(AdminHubRouteTest, Screenshots) {
  signIn(StaffRole::owner);
  mount("/admin", {1920, 1080});
  world.harness.savePng("hub_1920x1080");
  world.harness.resize({1280, 720});
  world.harness.settle();
  world.harness.savePng("hub_1280x720");
  world.harness.resize({390, 844});
  world.harness.settle();
  world.harness.savePng("hub_390x844");
  hub()->openDrawer();
  world.harness.settle();
  world.harness.savePng("hub_390x844_drawer");
  world.harness.resize({1280, 720});
  router->go("/admin/expenses");
  world.harness.settle();
  world.harness.savePng("hub_detail_1280x720");
}

}  // namespace
}  // namespace tamberlo
