/*
 * Checks the notifications page against the hub's real notification store. A test logs
 * notifications for its own shop, for another shop or for none, then mounts the page and reads its
 * chips, pills, cards and view() lists. Taps and dialogs go through the harness, and the store is
 * then counted directly to see what was really marked or removed. Notifications must be logged
 * before open() in these tests if they are to be on the page when it is first checked.
 */
#include "features/admin/notifications/admin_notifications_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "features/admin/notifications/notification_card.hpp"
#include "features/admin/parts/card_row_list.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"

namespace tamberlo {
namespace {

using testing::ReportPagesWorld;

constexpr const char* kReportShop = ReportPagesWorld::kShop;

// Signs in during construction, so a test that wants no shop has to clear the session itself
// before opening the page.
class NotificationsPageTest : public ::testing::Test {
 protected:
  explicit NotificationsPageTest(QSize size = {1280, 720}) : world(size) { world.signIn(); }

  // Logs one notification through the store and returns its id. An empty storeId makes it belong
  // to no single shop.
  std::string log(ShopNotificationType type, std::string storeId = kReportShop, bool read = false,
                  std::optional<double> amount = std::nullopt) {
    NotificationStore& store = world.hub.notificationStoreProvider();
    auto added = store.add({.storeId = std::move(storeId),
                            .type = type,
                            .title = defaultTitle(type),
                            .body = "ร้านป้าแดง · ทดสอบ",
                            .amount = amount,
                            .actor = "แก้ว"});
    // The result has to be settled before get() can read the id from it.
    world.settle(added);
    const std::string id = added.get().id;
    // Marked in a second step, since the fields given to add() do not include a read state.
    if (read) world.settle(store.markRead(id));
    return id;
  }
  AdminNotificationsPage* open() {
    page = world.harness.mount(new AdminNotificationsPage(
        {.shared = world.hub, .notifications = world.hub.notificationStoreProvider(), .back = [] {}}));
    world.settleFor(3);
    return page;
  }
  QLabel* label(const QString& name) const { return page->findChild<QLabel*>(name); }
  // The pill of a chip: 0 is "ทั้งหมด", then the types in order.
  QLabel* chipPill(int chip) const {
    // The button is used without a null check, so the chip number must exist: 0 up to
    // kShopNotificationTypeCount.
    return page->findChild<QPushButton*>(QString("notifications_chip_%1").arg(chip))->findChild<QLabel*>();
  }
  // Row and column are places in the grid, so which notification is found depends on the page's
  // width. Null comes back for a row without a widget or a column past its last card.
  NotificationCard* card(int row, int col = 0) const {
    QWidget* line = page->list()->rowWidget(row);
    if (!line) return nullptr;
    const auto cards = line->findChildren<NotificationCard*>();
    return col < cards.size() ? cards[col] : nullptr;
  }
  bool emptyShown() const {
    return page->findChild<QStackedWidget*>()->currentWidget()->objectName() == "notifications_empty";
  }
  // Counts over all shops in the store, unlike the page's pills, which leave out other shops.
  int unreadInStore() {
    int n = 0;
    for (const auto& item : world.hub.notificationStoreProvider().items()) n += item.read ? 0 : 1;
    return n;
  }

  // A visible button of the window with this text.
  QPushButton* button(const QString& text) {
    // Searches the whole window and not just the page, so that the buttons of the confirm dialog
    // are found too.
    for (auto* b : world.harness.window().findChildren<QPushButton*>()) {
      if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
  }

  ReportPagesWorld world;
  AdminNotificationsPage* page = nullptr;
};

TEST_F(NotificationsPageTest, TheRouteNamesThisPage) {
  const auto resolved = resolveLocation(
      "/admin/notifications",
      RedirectState{world.hub.sessionProvider.value(), world.hub.staffPermissionsProvider().value(), true});
  ASSERT_TRUE(resolved.match);
  EXPECT_EQ(resolved.match->workspacePage, WorkspacePage::adminNotificationsPage);
}

TEST_F(NotificationsPageTest, PillsCountUnreadPerChipAndTheLineCountsTheShownOnes) {
  log(ShopNotificationType::lowStock);
  log(ShopNotificationType::voidReceipt);
  log(ShopNotificationType::lowStock);
  // Already read, so it adds to no pill: the total is the two lowStock and the one voidReceipt.
  log(ShopNotificationType::priceAdjust, kReportShop, true);
  open();
  EXPECT_TRUE(label("notifications_title_pill")->isVisible());
  EXPECT_EQ(label("notifications_title_pill")->text(), "3");
  EXPECT_EQ(chipPill(0)->text(), "3");
  // Chip 0 stands for all types, which puts a type's chip one after its enum value.
  const int lowStockChip = static_cast<int>(ShopNotificationType::lowStock) + 1;
  EXPECT_EQ(chipPill(lowStockChip)->text(), "2");
  EXPECT_TRUE(chipPill(1)->isVisible());  // voidReceipt: 1
  // Runs up to and including the count because the types occupy chips 1 to
  // kShopNotificationTypeCount. A chip with nothing unread hides its pill and does not show 0.
  for (int chip = 2; chip <= kShopNotificationTypeCount; ++chip) {
    if (chip != lowStockChip) EXPECT_FALSE(chipPill(chip)->isVisible()) << chip;
  }
  EXPECT_EQ(label("notifications_unread_line")->text(), "ยังไม่อ่าน 3 รายการ");

  world.harness.click(page->findChild<QPushButton*>(QString("notifications_chip_%1").arg(lowStockChip)));
  // The line follows the chosen chip and drops from 3 to 2.
  EXPECT_EQ(label("notifications_unread_line")->text(), "ยังไม่อ่าน 2 รายการ");
  EXPECT_EQ(page->view().shown.size(), 2u);
  // The selected chip stays selected when tapped again.
  world.harness.click(page->findChild<QPushButton*>(QString("notifications_chip_%1").arg(lowStockChip)));
  EXPECT_TRUE(page->findChild<QPushButton*>(QString("notifications_chip_%1").arg(lowStockChip))->isChecked());
  EXPECT_EQ(page->view().shown.size(), 2u);
}

TEST_F(NotificationsPageTest, ATypeWithoutNotificationsShowsTheEmptyTextAndKeepsTheShopActions) {
  log(ShopNotificationType::lowStock);
  open();
  EXPECT_FALSE(emptyShown());
  // No newProduct was logged, so this chip has nothing to show although the shop has a lowStock
  // entry.
  world.harness.click(page->findChild<QPushButton*>(
      QString("notifications_chip_%1").arg(static_cast<int>(ShopNotificationType::newProduct) + 1)));
  EXPECT_TRUE(emptyShown());
  EXPECT_EQ(label("notifications_empty")->text().count('\n'), 4);
  // The unread line belongs to the chip and goes away; the title pill and both buttons belong to
  // the shop's whole log and stay.
  EXPECT_FALSE(label("notifications_unread_line")->isVisible());
  EXPECT_TRUE(label("notifications_title_pill")->isVisible());
  EXPECT_TRUE(page->findChild<QPushButton*>("notifications_clear")->isVisible());
  EXPECT_TRUE(page->findChild<QPushButton*>("notifications_read_all")->isVisible());
}

TEST_F(NotificationsPageTest, AnEmptyLogShowsNeitherActionNorPill) {
  open();
  EXPECT_TRUE(emptyShown());
  EXPECT_FALSE(label("notifications_title_pill")->isVisible());
  EXPECT_FALSE(page->findChild<QPushButton*>("notifications_clear")->isVisible());
  EXPECT_FALSE(page->findChild<QPushButton*>("notifications_read_all")->isVisible());
}

TEST_F(NotificationsPageTest, TappingMarksOnlyAnUnreadCard) {
  // Logged first and therefore the older one, which places the read card in row 1 below the unread
  // one.
  log(ShopNotificationType::stockAdjust, kReportShop, true);
  log(ShopNotificationType::stockAdjust);
  open();
  world.harness.resize({700, 720});  // one column: row 0 is the newest (unread)
  world.settleFor(3);
  ASSERT_NE(card(0), nullptr);
  EXPECT_TRUE(card(0)->unread());
  EXPECT_FALSE(card(1)->unread());

  // Tapping the read card must neither mark the other one nor turn this one back to unread.
  QTest::mouseClick(card(1), Qt::LeftButton);
  world.settleFor(3);
  EXPECT_EQ(unreadInStore(), 1);

  QTest::mouseClick(card(0), Qt::LeftButton);
  world.settleFor(3);
  EXPECT_EQ(unreadInStore(), 0);
  // card(0) is looked up again after the tap, so the check does not lean on a pointer to a card
  // the list may have replaced.
  EXPECT_FALSE(card(0)->unread());
  EXPECT_FALSE(label("notifications_title_pill")->isVisible());
  EXPECT_FALSE(chipPill(0)->isVisible());
  EXPECT_FALSE(label("notifications_unread_line")->isVisible());
}

TEST_F(NotificationsPageTest, ANotificationWithoutAShopIsEveryShopsAndOutlivesReadAllAndClear) {
  // Three owners: no shop, this shop and another shop. The page shows the first two, so both the
  // view and the title pill say 2.
  const std::string shared = log(ShopNotificationType::nearExpiry, "");
  log(ShopNotificationType::nearExpiry);
  log(ShopNotificationType::nearExpiry, "0890000000");
  open();
  EXPECT_EQ(page->view().shop.size(), 2u);
  EXPECT_EQ(label("notifications_title_pill")->text(), "2");

  // Marks only what carries this shop's id. The shared one stays unread, and the pill goes from 2
  // to 1.
  world.harness.click(page->findChild<QPushButton*>("notifications_read_all"));
  world.settleFor(3);
  EXPECT_EQ(label("notifications_title_pill")->text(), "1");
  ASSERT_EQ(page->view().shown.size(), 2u);
  // The newest comes first, so the shared one, logged before the shop's own, is at index 1.
  EXPECT_EQ(page->view().shown[1].id, shared);
  EXPECT_FALSE(page->view().shown[1].read);

  page->confirmClear();
  world.settleFor(3);
  // confirmClear() removes nothing by itself; the entries go once the dialog's button is pressed.
  world.harness.click(button("ล้าง"));
  world.settleFor(3);
  ASSERT_EQ(page->view().shop.size(), 1u);
  EXPECT_EQ(page->view().shop[0].id, shared);
  EXPECT_EQ(world.hub.notificationStoreProvider().items().size(), 2u);  // the other shop's stays
}

TEST_F(NotificationsPageTest, WithoutAShopEveryNotificationShowsAndClearEmptiesAllShops) {
  log(ShopNotificationType::attendance);
  log(ShopNotificationType::attendance, "0890000000");
  log(ShopNotificationType::attendance, "");
  // Cleared before the page opens. Without a session there is no shop to filter by, so the entries
  // of both shops and the shared one are all shown.
  world.hub.sessionProvider.set(std::nullopt);
  open();
  EXPECT_EQ(page->view().shown.size(), 3u);

  world.harness.click(page->findChild<QPushButton*>("notifications_read_all"));
  world.settleFor(3);
  EXPECT_EQ(unreadInStore(), 3);  // nothing to mark without a shop

  page->confirmClear();
  world.settleFor(3);
  // Cancelling leaves all three in the store.
  world.harness.click(button("ยกเลิก"));
  world.settleFor(3);
  EXPECT_EQ(world.hub.notificationStoreProvider().items().size(), 3u);

  // This time the dialog is opened by the page's button. Without a shop, clearing empties the
  // store for all shops, whereas marking as read did nothing.
  world.harness.click(page->findChild<QPushButton*>("notifications_clear"));
  world.settleFor(3);
  world.harness.click(button("ล้าง"));
  world.settleFor(3);
  EXPECT_TRUE(world.hub.notificationStoreProvider().items().empty());
  EXPECT_TRUE(emptyShown());
}

TEST_F(NotificationsPageTest, TwoColumnsFromAWidthOf720) {
  // Three cards make the two layouts differ in rows: two columns need 2 rows, the second half
  // filled, and one column needs 3.
  for (int i = 0; i < 3; ++i) log(ShopNotificationType::creditPay);
  open();
  const struct {
    int width;
    int columns;
    int rows;
  } cases[] = {{720, 2, 2}, {719, 1, 3}, {1280, 2, 2}, {390, 1, 3}};
  // The same page is resized across the limit in both directions, so the rows must be built anew
  // on going wider as well as narrower. 720 is the first width with two columns and 719 the last
  // with one.
  for (const auto& c : cases) {
    world.harness.resize({c.width, 844});
    world.settleFor(3);
    EXPECT_EQ(page->columns(), c.columns) << c.width;
    EXPECT_EQ(page->list()->count(), c.rows) << c.width;
  }
}

TEST_F(NotificationsPageTest, CardValuesFormatAmountsTimesAndBlanks) {
  // An amount of 0 is a real value and is written out; a missing amount becomes a dash. Thousands
  // get a comma, and decimals appear when there are some.
  const struct {
    std::optional<double> amount;
    QString text;
  } cases[] = {{1500, "1,500 บาท"}, {0, "0 บาท"}, {1234.5, "1,234.5 บาท"}, {std::nullopt, "—"}};
  for (const auto& c : cases) EXPECT_EQ(NotificationCard::amountText(c.amount), c.text);
  EXPECT_EQ(NotificationCard::valueText(""), "—");
  // 23:30 UTC is 06:30 the next day in the shop.
  EXPECT_EQ(NotificationCard::timeText(DateTime::utc(2026, 1, 31, 23, 30, 5)), "01/02/2026 06:30:05 น.");

  log(ShopNotificationType::creditPay, kReportShop, false, 1500);
  open();
  ASSERT_NE(card(0), nullptr);
  // Index 3 is the amount, formatted as above; index 5 is blank for this notification and falls
  // back to the dash.
  EXPECT_EQ(card(0)->value(3), "1,500 บาท");
  EXPECT_EQ(card(0)->value(5), "—");
}

// Runs the fixture at the window size given by the parameter. Googletest sets the parameter before
// it constructs the fixture, so GetParam() can be passed to the base here.
class NotificationsScreens : public NotificationsPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  NotificationsScreens() : NotificationsPageTest(GetParam()) {}
};

TEST_P(NotificationsScreens, Render) {
  // One card of each kind that matters to the picture: read, with an amount, plain unread, and
  // belonging to no shop.
  log(ShopNotificationType::shiftToggle, kReportShop, true);
  log(ShopNotificationType::voidReceipt, kReportShop, false, 1500);
  log(ShopNotificationType::lowStock);
  log(ShopNotificationType::nearExpiry, "");
  open();
  const QSize size = GetParam();
  // The limit of 720 gives one column at 390 and two at 1280.
  EXPECT_EQ(page->columns(), size.width() >= 720 ? 2 : 1);
  const QString path = world.harness.savePng(QString("notifications_%1x%2").arg(size.width()).arg(size.height()));
  EXPECT_FALSE(path.isEmpty());
}

// Another size added here must have a width that fits the limit of 720 used in Render; the size
// also becomes part of the picture's file name.
INSTANTIATE_TEST_SUITE_P(Sizes, NotificationsScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
