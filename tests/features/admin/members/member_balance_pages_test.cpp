/*
 * Drives a member's points page and credit page through taps and typed text, then checks the held
 * member, the page's history, the notice and the slips sent to print. Members are held first and a
 * page is then opened by member id, since the page looks its member up by that id. A points save
 * leaves its page open, while a credit save closes it, so the credit history is read by opening
 * the page again. Printing follows saving, so a failed slip leaves the new balance in place. The
 * slip tests swap in the hub's own printer, once switched off and once pointed at a loopback
 * printer.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "tests/features/admin/members_page_world.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/shown_dialog_texts.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {
namespace {

class MemberPointsPageTest : public ::testing::Test {
 protected:
  // Holds m_a and opens its page in one step. The starting points matter to the callers, because
  // the expected balances and history titles are worked out from them.
  MemberPointsPage* open(int64_t points = 10) {
    world.hold({shopMember("m_a", "Somchai", "0811112222", points)});
    return world.openPoints("m_a");
  }
  // The mode is tapped before the amount is typed, and print picks which of the two save buttons
  // ends the entry.
  void saveWith(const char* mode, const QString& points, bool print = false) {
    world.tap(mode);
    world.type("points_amount", points);
    world.tap(print ? "points_save_print" : "points_save");
  }
  MembersPageWorld world;
};

TEST_F(MemberPointsPageTest, ModesAndNumbersGiveTheNewBalanceOrTheNotice) {
  // The member starts at 10 points. Taking 25 away stops at 0 instead of going to -15, and adding
  // 999999995 is refused because the sum, 1000000005, is over the limit of 999999999. The last row
  // shows that the typed amount is limited too: subtracting it would end at 0, yet it gets the
  // limit notice.
  const struct {
    const char* mode;
    const char* text;
    int64_t balance;  // -1: refused
    // Rows that leave this out expect the notice for an invalid number; the rows over the limit
    // name their own text. Accepted rows do not read it.
    const char* refusal = "ใส่จำนวนแต้มให้ถูกต้อง";
  } cases[] = {{"points_mode_sub", "25", 0},
               {"points_mode_set", "1,200", 1200},
               {"points_mode_add", "5", 15},
               {"points_mode_set", "-5", -1},
               {"points_mode_set", "abc", -1},
               {"points_mode_set", "999999999", 999999999},
               {"points_mode_set", "1000000000", -1, "แต้มต้องไม่เกิน 999,999,999 แต้ม"},
               {"points_mode_add", "999999995", -1, "แต้มต้องไม่เกิน 999,999,999 แต้ม"},
               {"points_mode_sub", "9223372036854775807", -1, "แต้มต้องไม่เกิน 999,999,999 แต้ม"}};
  for (const auto& c : cases) {
    // A new world for each row keeps the start at 10 points and the history empty, so no row
    // builds on the one before.
    MembersPageWorld fresh;
    fresh.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
    fresh.openPoints("m_a");
    fresh.tap(c.mode);
    fresh.type("points_amount", c.text);
    fresh.tap("points_save");
    if (c.balance < 0) {
      EXPECT_EQ(fresh.noticeText(), c.refusal) << c.text;
      EXPECT_EQ(fresh.held("m_a").points, 10);
      // A refusal must leave no trace: the balance is still 10, no event is recorded, and the page
      // is still there to be corrected.
      EXPECT_TRUE(fresh.visibleOf<MemberPointsPage>()->history().empty());
      continue;
    }
    EXPECT_EQ(fresh.held("m_a").points, c.balance) << c.mode << " " << c.text;
    EXPECT_EQ(fresh.noticeText(), "บันทึกแล้ว · แต้ม " + QString::number(c.balance));
  }
}

TEST_F(MemberPointsPageTest, AnUnchangedSaveRecordsAPlusZeroRowWithTheDefaultReason) {
  MemberPointsPage* page = open(10);
  EXPECT_EQ(world.visible<QLabel>("points_history_empty")->text(), "ยังไม่มีประวัติแต้ม\nบันทึกการแก้ไขด้านล่างเพื่อเริ่มต้น");
  // Neither a mode nor an amount is entered, so the page saves what it opened with. That still
  // counts as a save and leaves an event from 10 to 10.
  world.tap("points_save");
  ASSERT_EQ(page->history().size(), 1u);
  EXPECT_EQ(page->history().front().reason, std::optional<std::string>("แก้ไขโดยร้าน"));
  EXPECT_EQ(page->history().front().source, "manual");
  EXPECT_EQ(world.visible<QLabel>("points_history_count")->text(), "1 รายการ");
  const auto* list = world.visibleOf<MemberHistoryList>();
  ASSERT_EQ(list->rows().size(), 1u);
  EXPECT_EQ(list->rows().front().title, "10 → 10  (+0)");
  // A change of zero counts as not going down, in line with the +0 in the title.
  EXPECT_FALSE(list->rows().front().down);
  EXPECT_TRUE(world.held("m_a").firstTxnAt.has_value()) << "the first save gives the event date";
}

TEST_F(MemberPointsPageTest, APickedFirstDateIsSavedAtNoon) {
  MemberPointsPage* page = open(10);
  EXPECT_EQ(world.visible<QPushButton>("points_first_date")->text(), "ยังไม่มีวันที่รายการแรก — แตะเพื่อเลือก");
  page->pickFirstTxnDate();
  world.harness.settle();
  // Confirming without touching the picker takes the day it opens on, 10 March 2026, which the
  // button then shows as day/month/year.
  world.tap("pos_picker_confirm");
  EXPECT_EQ(world.visible<QPushButton>("points_first_date")->text(), "รายการแรก 10/03/2026");
  saveWith("points_mode_add", "5");
  ASSERT_TRUE(world.held("m_a").firstTxnAt);
  // The picker gives a day without a time, and the save places it at 12 o'clock local time. The
  // hour is therefore read through toLocal().
  EXPECT_EQ(world.held("m_a").firstTxnAt->toLocal().hour(), 12);
  EXPECT_EQ(page->history().front().createdAt.toLocal().hour(), 12) << "the change is dated with it";
}

TEST_F(MemberPointsPageTest, EachDateButtonAsksForItsOwnDay) {
  const struct {
    const char* button;
    const char* title;
  } cases[] = {{"points_event_date", "วันที่ทำรายการนี้"}, {"points_first_date", "วันที่ทำรายการแรก"}};
  for (const auto& c : cases) {
    MembersPageWorld fresh;
    fresh.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
    fresh.openPoints("m_a");
    // Both buttons open a dialog with the same two answers, so the title is what tells the user
    // which date is being asked for.
    fresh.tap(c.button);
    const ShownDialogTexts shown = shownDialogTexts();
    EXPECT_EQ(shown.title, c.title) << c.button;
    EXPECT_EQ(shown.buttons, (QStringList{"ยกเลิก", "เลือก"})) << c.button;
  }
}

TEST_F(MemberPointsPageTest, TheHistoryIsNewestFirstByDateWhateverTheHoldersOrder) {
  MemberPointsPage* page = open(10);
  // Builds an event with just the fields this test needs: the member id decides whose page shows
  // it, and createdAt decides its place. The points and the reason stay at their defaults.
  auto event = [](std::string id, std::string member, DateTime at) {
    auto e = std::make_shared<MemberPointsEvent>();
    e->id = std::move(id);
    e->memberId = std::move(member);
    e->storeId = SharePageWorld::kShop;
    e->createdAt = at;
    return std::shared_ptr<const MemberPointsEvent>(e);
  };
  // A change back-dated to last month was made last, so the holder has it first.
  world.hub.memberPointsHistoryProvider.set(
      MemberEventList<MemberPointsEvent>({event("pe_lastmonth", "m_a", DateTime::local(2026, 2, 10, 9, 0)),
                                          event("pe_other", "m_b", DateTime::local(2026, 3, 9, 9, 0)),
                                          event("pe_thisweek", "m_a", DateTime::local(2026, 3, 8, 9, 0))}));
  world.harness.settle();
  // Three events are set but two are expected, because pe_other belongs to m_b and must not reach
  // the page of m_a.
  ASSERT_EQ(page->history().size(), 2u);
  // 8 March comes before 10 February although the holder lists them the other way round, so the
  // page has to sort by createdAt and cannot rely on the given order.
  EXPECT_EQ(page->history()[0].id, "pe_thisweek");
  EXPECT_EQ(page->history()[1].id, "pe_lastmonth");
  EXPECT_EQ(world.visible<QLabel>("points_history_count")->text(), "2 รายการ");
}

// A save puts the new event's row on top, in the page's order, each row
// with its own print button inside the list and below the row above.
TEST_F(MemberPointsPageTest, ASaveAddsItsRowOnTopEachWithItsPrintButton) {
  MemberPointsPage* page = open(10);
  saveWith("points_mode_add", "5");
  saveWith("points_mode_sub", "7");
  saveWith("points_mode_add", "1");
  world.harness.settle();
  ASSERT_EQ(page->history().size(), 3u);
  const auto* list = world.visibleOf<MemberHistoryList>();
  ASSERT_EQ(list->rows().size(), 3u);
  // Newest first, starting from 10: adding 5 gives 15, taking 7 gives 8, adding 1 gives 9. The
  // subtraction is therefore the middle row, which is why down is expected at index 1.
  const char* titles[] = {"8 → 9  (+1)", "15 → 8  (-7)", "10 → 15  (+5)"};
  // Starts at -1 so that a first button whose top is at 0 still passes the greater-than check.
  int above = -1;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list->rows()[i].id, page->history()[i].id);
    EXPECT_EQ(list->rows()[i].title, titles[i]);
    EXPECT_EQ(list->rows()[i].down, i == 1);
    // The button is looked up by the event id, not by its position. A list that drew its rows in
    // one order and tied its buttons to another would show up here.
    const auto [shown, action] = world.rowAction("points_print_" + page->history()[i].id);
    ASSERT_EQ(shown, list);
    EXPECT_EQ(action.text, "พิมพ์");
    EXPECT_TRUE(action.enabled);
    EXPECT_TRUE(list->rect().contains(action.rect)) << i;
    EXPECT_GT(action.rect.top(), above) << i;
    // Keeps the bottom edge of this button, so the next row's button must start below it and the
    // two cannot overlap.
    above = action.rect.bottom();
  }
  EXPECT_EQ(world.visible<QLabel>("points_history_count")->text(), "3 รายการ");
}

TEST_F(MemberPointsPageTest, SaveAndPrintWithTheSlipPrinterOffKeepsTheChangeAndSaysSo) {
  open(10);
  // Makes the world's slip printing fail with this text, which the page is expected to place
  // inside its own notice.
  world.slipFailure = "กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ";
  saveWith("points_mode_add", "5", true);
  EXPECT_EQ(world.held("m_a").points, 15);
  // The failed slip is counted as well: printedSlips records the attempt, not its success.
  ASSERT_EQ(world.printedSlips.size(), 1u);
  EXPECT_EQ(world.noticeText(),
            "บันทึกแต้มแล้ว · พิมพ์สลิปไม่สำเร็จ: กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ · "
            "พิมพ์ซ้ำได้จากประวัติ");
  // Reprinted from its row: no "saved" part.
  const std::string id = world.visibleOf<MemberPointsPage>()->history().front().id;
  // Printing again from the row saves nothing, so the notice starts directly with the print
  // failure.
  world.tap(("points_print_" + id).c_str());
  EXPECT_EQ(world.noticeText(), "พิมพ์สลิปไม่สำเร็จ: กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ · พิมพ์ซ้ำได้จากประวัติ");
}

TEST_F(MemberPointsPageTest, WhileASlipPrintsEveryPrintAndSaveButtonIsDisabled) {
  MemberPointsPage* page = open(10);
  // Two saves give two history rows, one to print from and one to show that the other row is
  // blocked as well.
  world.tap("points_save");
  world.tap("points_save");
  ASSERT_EQ(page->history().size(), 2u);
  // Keeps the next slip pending until heldSlip is given a value, so the buttons can be examined in
  // the middle of a print.
  world.holdSlip = true;
  const std::string first = page->history()[0].id;
  const std::string second = page->history()[1].id;
  world.tap(("points_print_" + first).c_str());
  for (const char* name : {"points_save", "points_save_print"})
    EXPECT_FALSE(world.visible<QPushButton>(name)->isEnabled());
  for (const std::string& id : {first, second}) {
    const auto [list, action] = world.rowAction("points_print_" + id);
    ASSERT_TRUE(list);
    EXPECT_FALSE(action.enabled);
    // Both rows are disabled, but the ellipsis marks just the row whose slip is under way; the
    // other keeps its normal label.
    EXPECT_EQ(action.text, id == first ? "…" : "พิมพ์");
  }
  world.tap(("points_print_" + second).c_str());
  EXPECT_EQ(world.printedSlips.size(), 1u) << "a disabled row button prints nothing";
  // Completes the held print with success. The page must then enable its buttons again, or no
  // further save or print would be possible.
  world.heldSlip.setValue(true);
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "ส่งสลิปรายการแต้มไปยังเครื่องพิมพ์แล้ว");
  EXPECT_TRUE(world.visible<QPushButton>("points_save")->isEnabled());
  const auto [list, action] = world.rowAction("points_print_" + first);
  EXPECT_TRUE(action.enabled);
  EXPECT_EQ(action.text, "พิมพ์");
}

TEST_F(MemberPointsPageTest, TheBarStacksItsButtonsBelow520) {
  const struct {
    QSize size;
    bool stacked;
  } cases[] = {{{390, 844}, true}, {{1280, 720}, false}};
  // The window widths 390 and 1280 lie on either side of the 520 in the test's name. Stacked means
  // the save-and-print button sits lower than the save button; side by side, it does not.
  for (const auto& c : cases) {
    MembersPageWorld sized(c.size);
    sized.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
    sized.openPoints("m_a");
    // Saves once so that the saved picture also contains a history row.
    sized.tap("points_save");
    sized.harness.settle();
    auto* save = sized.visible<QPushButton>("points_save");
    auto* both = sized.visible<QPushButton>("points_save_print");
    EXPECT_EQ(both->y() > save->y(), c.stacked) << c.size.width();
    sized.harness.savePng(QString("member_points_%1x%2").arg(c.size.width()).arg(c.size.height()));
  }
}

TEST_F(MemberPointsPageTest, AMemberThatIsGoneShowsNotFound) {
  // No member is held, so the id finds nothing. The page still opens, but shows the missing label
  // and offers no save button that could write to an unknown member.
  world.openPoints("m_nobody");
  EXPECT_TRUE(world.visible<QLabel>("points_missing"));
  EXPECT_FALSE(world.visible<QPushButton>("points_save"));
}

class MemberCreditPageTest : public ::testing::Test {
 protected:
  MembersPageWorld world;
};

TEST_F(MemberCreditPageTest, AmountsWithCommasAndModesGiveTheBalance) {
  // Commas are accepted as thousands separators, so 1,250.50 is read as 1250.5. Taking 150 from
  // 100 stops at 0, as it does with points, while a negative amount or plain letters are refused.
  const struct {
    double start;
    const char* mode;
    const char* text;
    double balance;  // -1: refused
  } cases[] = {{0, "credit_mode_set", "1,250.50", 1250.5},
               {100, "credit_mode_sub", "150", 0},
               {0, "credit_mode_add", "50", 50},
               {10, "credit_mode_set", "-1", -1},
               {10, "credit_mode_set", "abc", -1}};
  for (const auto& c : cases) {
    MembersPageWorld fresh;
    // The last argument is the credit balance; the 0 before it is the points, which play no part
    // here.
    fresh.hold({shopMember("m_a", "Somchai", "0811112222", 0, c.start)});
    fresh.openCredit("m_a");
    fresh.tap(c.mode);
    fresh.type("credit_amount", c.text);
    fresh.tap("credit_save");
    // The two outcomes differ in more than the balance: a refusal keeps the page open so the
    // amount can be corrected, while a save closes it.
    if (c.balance < 0) {
      EXPECT_EQ(fresh.noticeText(), "ใส่จำนวนเงินเซนต์ให้ถูกต้อง");
      EXPECT_NE(fresh.visibleOf<MemberCreditPage>(), nullptr) << "the page stays open";
      continue;
    }
    EXPECT_DOUBLE_EQ(fresh.held("m_a").creditBalance, c.balance) << c.text;
    EXPECT_EQ(fresh.visibleOf<MemberCreditPage>(), nullptr) << "a save closes the page";
  }
}

TEST_F(MemberCreditPageTest, TheFieldOpensWithTheBalanceAndTheHistoryRowReadsTheChange) {
  world.hold({shopMember("m_a", "Somchai", "0811112222", 0, 1250.5)});
  world.openCredit("m_a");
  // The field is filled with the formatted balance, comma included, so the page must be able to
  // read back the text it wrote itself.
  EXPECT_EQ(world.visible<QLineEdit>("credit_amount")->text(), "1,250.5");
  EXPECT_EQ(world.visible<QLabel>("credit_balance")->text(), "0811112222 · ยอดปัจจุบัน 1,250.5 บาท");
  world.tap("credit_mode_sub");
  EXPECT_EQ(world.visible<QLineEdit>("credit_amount")->text(), "1,250.5") << "the mode keeps the text";
  // More than the balance on purpose: 1250.5 less 2000 stops at 0, so the history must show the
  // 1,250.5 really taken off and not the 2000 typed.
  world.type("credit_amount", "2000");
  world.type("credit_note", "ใช้จ่าย");
  world.tap("credit_save");
  EXPECT_EQ(world.noticeText(), "บันทึกเงินเซนต์แล้ว · ยอด 0 บาท");
  // The save closed the first page, so the history has to be read from a newly opened one.
  MemberCreditPage* again = world.openCredit("m_a");
  ASSERT_EQ(again->history().size(), 1u);
  const auto* list = again->findChild<MemberHistoryList*>();
  ASSERT_EQ(list->rows().size(), 1u);
  EXPECT_EQ(list->rows().front().title, "1,250.5 → 0  (-1,250.5)");
  EXPECT_TRUE(list->rows().front().down);
  world.harness.savePng("member_credit_1280x720");
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

TEST_F(MemberCreditPageTest, EverySaveLogsANotificationTitledByTheSign) {
  // The size column is the change really made, not the amount typed: taking 150 from 100 logs 100.
  // Setting 20 to 20 is a change of 0, which still logs a notification and takes the top-up title.
  // The body joins the name, the note and the balance, and an empty note drops out together with
  // its separator.
  const struct {
    double start;
    const char* mode;
    const char* amount;
    const char* note;
    const char* title;
    double size;
    const char* bodyEnd;
  } cases[] = {{100, "credit_mode_sub", "150", "", "ตัดเงินเซนต์", 100, "Somchai · คงเหลือ 0 บาท"},
               {0, "credit_mode_add", "50", "โอน", "เติมเงินเซนต์", 50, "Somchai · โอน · คงเหลือ 50 บาท"},
               {20, "credit_mode_set", "20", "", "เติมเงินเซนต์", 0, "Somchai · คงเหลือ 20 บาท"}};
  for (const auto& c : cases) {
    MembersPageWorld fresh;
    fresh.hold({shopMember("m_a", "Somchai", "0811112222", 0, c.start)});
    fresh.openCredit("m_a");
    fresh.tap(c.mode);
    fresh.type("credit_amount", c.amount);
    fresh.type("credit_note", c.note);
    fresh.tap("credit_save");
    // Gives the notification time to reach the store before it is read.
    fresh.settleFor(5);
    const auto logged = fresh.hub.notificationStoreProvider().forStore(SharePageWorld::kShop);
    ASSERT_EQ(logged.size(), 1u) << c.title;
    EXPECT_EQ(logged.front().title, c.title);
    EXPECT_EQ(logged.front().type, ShopNotificationType::creditPay);
    // A missing amount reads as -1, which matches no row. With 0 as the fallback, the unchanged
    // row would pass even if no amount had been logged.
    EXPECT_DOUBLE_EQ(logged.front().amount.value_or(-1), c.size);
    EXPECT_EQ(logged.front().body, c.bodyEnd);
  }
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

// The hub's own points slip printer, with the slip printer switched off.
TEST(MemberPointsSlipTest, SaveAndPrintWithTheHubsPrinterOffKeepsTheChange) {
  MembersPageWorld world;
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  // Switched off before the page opens, so the print fails for the hub printer's own reason and
  // not through a text chosen by the test.
  settings.slipPrinter.device.enabled = false;
  world.hub.shopSettingsProvider.set(settings);
  world.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
  MemberPagesServices services = world.services();
  // Sends the page's print request to the hub's printer in place of the world's own slip handling,
  // so the message in the notice comes from the hub.
  services.printPointsSlip = [&](const MemberPointsEvent& event, const Member& member, const ShopSettings& at) {
    return world.hub.memberPointsSlipPrinterProvider().print(event, member, at);
  };
  openMemberPointsSheet(world.base(), services, "m_a");
  world.harness.settle();
  world.tap("points_mode_add");
  world.type("points_amount", "5");
  world.tap("points_save_print");
  world.settleFor(10);
  EXPECT_EQ(world.held("m_a").points, 15);
  EXPECT_EQ(world.noticeText(),
            "บันทึกแต้มแล้ว · พิมพ์สลิปไม่สำเร็จ: กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ · "
            "พิมพ์ซ้ำได้จากประวัติ");
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

TEST(MemberPointsSlipTest, AHistoryRowsSlipGoesToTheLanPrinter) {
  LoopbackSlipPrinter printer;
  ASSERT_TRUE(printer.listening());
  MembersPageWorld world;
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  settings.slipPrinter.device.enabled = true;
  settings.slipPrinter.device.host = "127.0.0.1";
  // The port comes from the loopback printer, which must therefore be listening before the
  // settings are written.
  settings.slipPrinter.device.port = printer.port();
  world.hub.shopSettingsProvider.set(settings);
  world.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
  MemberPagesServices services = world.services();
  services.printPointsSlip = [&](const MemberPointsEvent& event, const Member& member, const ShopSettings& at) {
    return world.hub.memberPointsSlipPrinterProvider().print(event, member, at);
  };
  openMemberPointsSheet(world.base(), services, "m_a");
  world.harness.settle();
  // Saving without a change still records an event, which gives the page a row to print from.
  world.tap("points_save");
  auto* page = world.visibleOf<MemberPointsPage>();
  ASSERT_EQ(page->history().size(), 1u);
  world.tap(("points_print_" + page->history().front().id).c_str());
  const auto turn = printingTurn([&](std::chrono::milliseconds d) { world.harness.advance(d); });
  // The closed connection and the notice are separate results, so the wait needs both. Each is
  // checked again below, so that a failure tells which one did not come.
  turnUntil(turn, [&] { return printer.closed() == 1 && world.noticeText() == "ส่งสลิปรายการแต้มไปยังเครื่องพิมพ์แล้ว"; });
  EXPECT_EQ(printer.closed(), 1);
  EXPECT_EQ(world.noticeText(), "ส่งสลิปรายการแต้มไปยังเครื่องพิมพ์แล้ว");
  EXPECT_TRUE(printer.received().startsWith(QByteArray("\x1b\x40", 2)));
  EXPECT_FALSE(printer.received().contains(QByteArray("\x1b\x70", 2)));  // the drawer stays shut
}

}  // namespace
}  // namespace tamberlo::testing
