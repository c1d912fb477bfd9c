/*
 * Drives the till's shift screens through the real page: opening a shift with its float, moving
 * cash in or out, counting the drawer and closing. A test mounts the page, clicks widgets by
 * object name, and checks both the text on screen and what the shift store kept. Sales are put
 * straight into the queue, and the close form is expected to pick out the bills of this drawer by
 * time and station number. Work queued on two loops and on background workers has to be drained by
 * settle() before a result is read.
 */
#include "features/till/shift/shift_flow.hpp"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "core/receipts/receipt_number.hpp"
#include "features/till/shift/cash_move_sheet.hpp"
#include "features/till/shift/shift_close_sheet.hpp"
#include "features/till/shift/shift_open_sheet.hpp"
#include "platform/async/background_work.hpp"
#include "services/settings/till_station_store.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "ui/controls/till_painted_button.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kStation = 4;

class ShiftFlowTest : public ::testing::Test {
 protected:
  ShiftFlowTest() {
    world.moreOpeners = [this](TillPageOpeners& o) {
      // Runs inside mount(), when the page collects its openers. The stations callback copies
      // timeline anew on each call, so a test can replace that member after the constructor has
      // run.
      const ShiftFlowServices services = world.shiftServices([this] { return stations(); });
      o.shiftFlow = [services](QWidget* context) { return openShiftFlow(context, services); };
      o.cashMoveSheet = [services](QWidget* context) { return showCashMoveSheet(context, services); };
    };
  }

  void mount() {
    world.mount();
    settle();
  }
  // Work passes back and forth: a click may start a store write on a worker, which posts to the
  // cloud loop, which may post to the page. Four rounds give such chains room to finish; the
  // number is a fixed bound, not a test for idleness.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      world.harness.settle();
      world.cloud.loop.runUntilIdle();
      // The stores write their lists on workers: what those owe the loop is
      // posted before the next round.
      waitForBackgroundWork(&world.cloud.loop);
    }
    world.harness.settle();
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return world.harness.window().findChild<W*>(name);
  }
  // A missing widget fails the assertion and leaves this helper only; the test itself carries on,
  // so a step that depends on the click needs its own check.
  void click(const char* name) {
    QWidget* widget = find(name);
    ASSERT_NE(widget, nullptr) << name;
    world.harness.click(widget);
    settle();
  }
  // Empties the field and sends the text key by key, so whatever the field refuses while typing is
  // refused here too; setText() would not send those key events.
  void type(const char* name, const QString& text) {
    auto* field = find<QLineEdit>(name);
    ASSERT_NE(field, nullptr) << name;
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    settle();
  }
  QString label(const std::string& name) {
    auto* l = world.harness.window().findChild<QLabel*>(QString::fromStdString(name));
    return l ? l->text() : QString("(none)");
  }
  ShiftStore& shifts() { return world.hub.shiftStoreProvider(); }
  // Puts a shift into the store without going through the sheet. The time may lie in the past,
  // which lets a test place sales inside or before the shift. settle() comes before get() so that
  // the store can finish its work on the loops.
  CashShift openShift(double cash, DateTime at, std::string shop = TillPageWorld::kShop) {
    auto opened = shifts().openShift(at, "st_1", "แก้ว", std::move(shop), cash);
    settle();
    return opened.get();
  }
  // Queues one bill as if it had been rung up at that time under the given station. The total is
  // what was paid less the change: 500 in cash with 200 change gives 300.
  void sell(const std::string& id, DateTime at, std::vector<PaymentSplit> payments, double change = 0,
            int station = kStation) {
    Sale sale = sampleSale(id);
    sale.createdAt = at;
    // The station reaches the bill through its receipt number, and sequence rises with each call
    // so that no two bills made by this helper share a number.
    sale.receiptNo = ReceiptNumber::fromDay(at.toLocal(), static_cast<int64_t>(++sequence), station).text();
    sale.payments = std::move(payments);
    sale.total = 0;
    for (const auto& p : sale.payments) sale.total += p.amount;
    sale.total -= change;
    sale.change = change;
    Future<void> stored = world.hub.saleQueueProvider().enqueue(sale);
    settle();
  }
  static PaymentSplit pay(PaymentMethod method, double amount) { return {.method = method, .amount = amount}; }

  TillStationTimeline stations() { return timeline; }
  // As the rail's entry does; a phone keeps the rail out of sight.
  void openFlow() {
    // Opens the flow on the page without a click; which sheet appears depends on whether a shift
    // is active.
    Future<void> shown = openShiftFlow(world.page, world.shiftServices([this] { return stations(); }));
    settle();
  }

  TillPageWorld world{{1280, 800}};
  TillStationTimeline timeline{kStation};
  int sequence = 0;
};

TEST_F(ShiftFlowTest, OpeningFromTheRailStoresTheFloatAsTyped) {
  struct Case {
    QString typed;
    double opening;
    const char* notice;
  };
  // A typed comma is dropped, so "1,500" is stored as 1500, while "1.2.3" ends up as a float of 0.
  const Case cases[] = {{"0", 0, "เปิดกะแล้ว · เงินตั้งต้น 0"},
                        {"1,500", 1500, "เปิดกะแล้ว · เงินตั้งต้น 1,500"},
                        {"1.2.3", 0, "เปิดกะแล้ว · เงินตั้งต้น 0"}};
  mount();
  for (const Case& c : cases) {
    click("till_menu_shift");
    ASSERT_NE(find<ShiftOpenSheet>("shift_open_sheet"), nullptr);
    if (c.typed != "0") type("shift_open_cash", c.typed);
    // A comma never enters the field.
    EXPECT_FALSE(find<QLineEdit>("shift_open_cash")->text().contains(',')) << c.typed.toStdString();
    click("shift_open_submit");
    EXPECT_EQ(find("shift_open_sheet"), nullptr);
    ASSERT_TRUE(shifts().active().has_value());
    EXPECT_DOUBLE_EQ(shifts().active()->openingCash, c.opening);
    EXPECT_EQ(shifts().active()->openedByName, "แก้ว");
    EXPECT_EQ(world.noticeText(), c.notice);
    // The rail relabels its entry in place.
    EXPECT_EQ(find<TillPaintedButton>("till_menu_shift")->label(), "ปิดกะ");
    // Closed straight through the store, so that the rail entry leads to the opening sheet again
    // in the next case.
    auto closed = shifts().closeShift(shifts().active()->id, 0, "", "st_1", "แก้ว", {});
    settle();
    EXPECT_EQ(find<TillPaintedButton>("till_menu_shift")->label(), "เปิดกะ");
    world.advance(5000);
  }
}

TEST_F(ShiftFlowTest, TheOpenerListAndTheOpeningTimeBounds) {
  mount();
  click("till_menu_shift");
  auto* sheet = find<ShiftOpenSheet>("shift_open_sheet");
  ASSERT_NE(sheet, nullptr);
  // No staff records: the session's name still stands.
  EXPECT_EQ(sheet->openerNames(), std::vector<std::string>{"แก้ว"});
  EXPECT_EQ(find<QComboBox>("shift_open_opener")->currentText(), "แก้ว");
  world.harness.savePng("shift_open_1280x800");

  // The button leads through two pickers in turn, the date and then the time. Both use the same
  // confirm button name, which is why pos_picker_confirm is clicked twice.
  click("shift_open_time");
  auto* calendar = find<QCalendarWidget>("pos_date_picker_calendar");
  ASSERT_NE(calendar, nullptr);
  // Now is 05/03/2026 10:00 in shop time.
  EXPECT_EQ(calendar->minimumDate(), QDate(2026, 2, 26));
  // With today at 5 March, the range runs from seven days back (26 February, as February 2026 has
  // 28 days) to one day ahead.
  EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 6));
  calendar->setSelectedDate(QDate(2026, 3, 4));
  click("pos_picker_confirm");
  auto* time = find<QTimeEdit>("pos_time_picker");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->time(), QTime(10, 0));
  time->setTime(QTime(21, 15));
  click("pos_picker_confirm");
  EXPECT_EQ(find<QPushButton>("shift_open_time")->text(), "04/03/2026 21:15");
  // Shop time is seven hours ahead of UTC, so 21:15 on 4 March is 14:15 UTC.
  EXPECT_TRUE(sheet->openedAt().isAtSameMomentAs(DateTime::utc(2026, 3, 4, 14, 15)));

  // Cancelling a picker changes nothing.
  click("shift_open_time");
  click("pos_picker_cancel");
  EXPECT_TRUE(sheet->openedAt().isAtSameMomentAs(DateTime::utc(2026, 3, 4, 14, 15)));

  click("shift_open_submit");
  ASSERT_TRUE(shifts().active().has_value());
  EXPECT_TRUE(shifts().active()->openedAt.isAtSameMomentAs(DateTime::utc(2026, 3, 4, 14, 15)));
}

TEST_F(ShiftFlowTest, TheCloseFormCountsThisTillsSalesAndItsDifference) {
  const DateTime now = world.clock.now();
  const CashShift shift = openShift(500, now.subtract(2h));
  mount();
  sell("s_early", now.subtract(3h), {pay(PaymentMethod::cash, 999)});         // before the opening
  sell("s_cash", now.subtract(90min), {pay(PaymentMethod::cash, 500)}, 200);  // 300 after change
  sell("s_card", now.subtract(80min), {pay(PaymentMethod::card, 120)});
  sell("s_qr", now.subtract(70min), {pay(PaymentMethod::promptPay, 45)});
  sell("s_void", now.subtract(60min), {pay(PaymentMethod::cash, 70)});
  sell("s_other_till", now.subtract(50min), {pay(PaymentMethod::cash, 1000)}, 0, kStation + 1);
  Future<SaleRow> voided = world.hub.saleQueueProvider().voidSale("s_void", TillPageWorld::kShop, "ผิด");
  // The second argument gives the direction: false puts cash in, true takes it out.
  auto in = shifts().addCashMove(shift.id, false, 100, "แลกเหรียญ", "st_1", "แก้ว");
  auto out = shifts().addCashMove(shift.id, true, 50, "", "st_1", "แก้ว");
  settle();

  click("till_menu_shift");
  auto* sheet = find<ShiftCloseSheet>("shift_close_sheet");
  ASSERT_NE(sheet, nullptr);
  // 300 cash + 120 card + 45 PromptPay = 465 over three bills. The bill from before the opening,
  // the voided one and the other till's are left out.
  EXPECT_EQ(label("shift_summary_ยอดขายทั้งกะ"), "465");
  EXPECT_EQ(label("shift_summary_จำนวนบิล"), "3");
  EXPECT_EQ(label("shift_summary_รับเงินสด"), "300");
  EXPECT_EQ(label("shift_summary_พร้อมเพย์"), "45");
  EXPECT_EQ(label("shift_summary_ช่องทางอื่น"), "120");
  EXPECT_EQ(label("shift_summary_บิลยกเลิก"), "1 · 70");
  EXPECT_EQ(label("shift_summary_ใส่เข้ากะ"), "+100");
  EXPECT_EQ(label("shift_summary_เบิกออก"), "-50");
  // Opening float 500 + cash sales 300 + 100 put in - 50 taken out = 850. Card and PromptPay money
  // doesn't reach the drawer, so it plays no part.
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "850");
  EXPECT_FALSE(find("shift_close_difference")->isVisible());

  // Against the expected 850, a count of 860 is 10 over and 840.5 is 9.5 short.
  const std::pair<QString, QString> counts[] = {{"850", "ตรงยอด"}, {"860", "เกิน 10"}, {"840.5", "ขาด 9.5"}};
  for (const auto& [typed, line] : counts) {
    type("shift_close_counted", typed);
    EXPECT_EQ(label("shift_close_difference"), line);
  }
  world.harness.savePng("shift_close_1280x800");

  // A sale made while the form is open shows at once.
  sell("s_late", now.subtract(1min), {pay(PaymentMethod::cash, 10)});
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "860");
  // The count typed last, 840.5, is still in the field, and against the new 860 it is 19.5 short.
  EXPECT_EQ(label("shift_close_difference"), "ขาด 19.5");

  // 870 counted against 860 gives the +10 of the report, which appears once the sheet has closed.
  type("shift_close_counted", "870");
  find<QPlainTextEdit>("shift_close_note")->setPlainText("  เงินทอนลูกค้าเกิน  ");
  click("shift_close_submit");
  EXPECT_EQ(find("shift_close_sheet"), nullptr);
  const CashShift stored = *shifts().byId(shift.id);
  ASSERT_TRUE(stored.closedAt.has_value());
  // The stored figures take in the late sale: 300 + 10 = 310 in cash, and four bills. The note is
  // kept without the spaces around it.
  EXPECT_DOUBLE_EQ(stored.cashSales, 310);
  EXPECT_EQ(stored.salesCount, 4);
  EXPECT_EQ(stored.note, "เงินทอนลูกค้าเกิน");
  ASSERT_NE(find("shift_report_dialog"), nullptr);
  EXPECT_EQ(label("shift_report_difference"), "ผลต่าง: +10");
  // Each line on one line, the dialog within the window.
  QWidget* report = find("shift_report_dialog");
  for (auto* line : report->findChildren<QLabel*>()) {
    if (line->objectName() == "pos_dialog_title") continue;
    EXPECT_LT(line->height(), 2 * line->fontMetrics().lineSpacing()) << line->text().toStdString();
  }
  EXPECT_TRUE(world.harness.window().rect().contains(
      QRect(report->mapTo(&world.harness.window(), QPoint(0, 0)), report->size())));
  world.harness.savePng("shift_report_1280x800");
  click("shift_report_ok");
  EXPECT_EQ(find("shift_report_dialog"), nullptr);
  EXPECT_FALSE(shifts().active().has_value());
}

TEST_F(ShiftFlowTest, ACashMoveFromTheCloseFormJoinsTheSameShift) {
  const CashShift shift = openShift(500, world.clock.now().subtract(1h));
  mount();
  click("till_menu_shift");
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "500");
  click("shift_close_cash_move");
  auto* move = find<CashMoveSheet>("cash_move_sheet");
  ASSERT_NE(move, nullptr);
  // The sheet starts on taking cash out; submitting with no amount is refused and leaves the shift
  // untouched.
  EXPECT_TRUE(move->cashOut());
  click("cash_move_submit");
  EXPECT_EQ(world.noticeText(), "กรุณาใส่จำนวนเงิน");
  EXPECT_TRUE(shifts().byId(shift.id)->cashMoves.empty());
  click("cash_move_in");
  EXPECT_EQ(find<QPushButton>("cash_move_submit")->text(), "บันทึกใส่เข้า");
  type("cash_move_amount", "120");
  click("cash_move_submit");
  EXPECT_EQ(find("cash_move_sheet"), nullptr);
  EXPECT_EQ(world.noticeText(), "ใส่เข้า 120 บาท");
  ASSERT_NE(find("shift_close_sheet"), nullptr);
  EXPECT_EQ(label("shift_summary_ใส่เข้ากะ"), "+120");
  // 500 float + 120 put in = 620.
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "620");
  ASSERT_EQ(shifts().byId(shift.id)->cashMoves.size(), 1u);
  EXPECT_EQ(shifts().byId(shift.id)->cashMoves[0].kind, CashMoveKind::cashIn);
}

TEST_F(ShiftFlowTest, TheCashMovesEntryNeedsAnOpenShift) {
  mount();
  click("till_menu_cashMoves");
  EXPECT_EQ(find("cash_move_sheet"), nullptr);
  EXPECT_EQ(world.noticeText(), "ยังไม่ได้เปิดกะ — เปิดกะก่อนเบิกกะเงิน");
  world.advance(5000);

  const CashShift shift = openShift(0, world.clock.now());
  click("till_menu_cashMoves");
  // No direction is chosen, so the sheet's starting choice, cash out, applies.
  type("cash_move_amount", "35.5");
  find<QPlainTextEdit>("cash_move_note")->setPlainText("ค่าน้ำแข็ง");
  click("cash_move_submit");
  EXPECT_EQ(world.noticeText(), "เบิกออก 35.5 บาท");
  ASSERT_EQ(shifts().byId(shift.id)->cashMoves.size(), 1u);
  EXPECT_EQ(shifts().byId(shift.id)->cashMoves[0].note, "ค่าน้ำแข็ง");
  EXPECT_EQ(shifts().byId(shift.id)->cashMoves[0].kind, CashMoveKind::cashOut);
}

// The open shift belongs to a shop other than the one signed in, yet the rail still leads to
// closing it: active() is not narrowed to the current shop.
TEST_F(ShiftFlowTest, AnotherShopsOpenShiftIsOfferedForClosingAndAnEmptyCountIsRefused) {
  openShift(200, world.clock.now().subtract(1h), "0899999999");
  mount();
  click("till_menu_shift");
  ASSERT_NE(find("shift_close_sheet"), nullptr);
  // Nothing has been counted yet, so the submit is refused and the shift stays open.
  click("shift_close_submit");
  EXPECT_EQ(world.noticeText(), "กรุณาใส่ยอดเงินนับในลิ้นชัก");
  EXPECT_TRUE(shifts().active().has_value());
  click("shift_close_close");
  EXPECT_EQ(find("shift_close_sheet"), nullptr);
  EXPECT_TRUE(shifts().active().has_value());
}

TEST_F(ShiftFlowTest, ShiftsSurviveARestart) {
  const CashShift shift = openShift(300, world.clock.now().subtract(1h));
  auto move = shifts().addCashMove(shift.id, true, 20, "", "st_1", "แก้ว");
  settle();
  // A second composition over the same preferences plays the part of the restarted app, and
  // hydrate() loads the shift into it. The settle() above lets the first one finish its writes
  // before they are read here.
  ShopServicesComposition again{world.prefs, world.fence.fence, world.harness.scheduler(), world.clock, world.logger};
  again.attachStoreCloud(world.cloud.a.cloud, world.cloud.a.listSync, [] { return nullptr; });
  Future<void> loaded = again.shiftStoreProvider().hydrate();
  settle();
  ASSERT_TRUE(again.shiftStoreProvider().active().has_value());
  EXPECT_EQ(again.shiftStoreProvider().active()->id, shift.id);
  EXPECT_DOUBLE_EQ(again.shiftStoreProvider().active()->openingCash, 300);
  EXPECT_EQ(again.shiftStoreProvider().active()->cashMoves.size(), 1u);
}

// Two tills of one shop over one cloud: each claims its own station, and
// the bills of the other till that reach this one's queue (a pull) stay out
// of this drawer.
TEST_F(ShiftFlowTest, WithTwoTillsTheCloseFormCountsOnlyThisTillsDrawer) {
  TillStationStore here(world.cloud.a.preferences, world.cloud.a.till.services());
  TillStationStore there(world.cloud.b.preferences, world.cloud.b.till.services());
  const int mine = world.cloud.settle(here.ensureForStore(TillPageWorld::kShop));
  const int theirs = world.cloud.settle(there.ensureForStore(TillPageWorld::kShop));
  ASSERT_NE(mine, theirs);
  // Replaces the fixture's openers, and has to happen before mount(), which is when they are read.
  // The close form then follows the timeline of the store that claimed the number instead of the
  // fixed one.
  world.moreOpeners = [&](TillPageOpeners& o) {
    const ShiftFlowServices services = world.shiftServices([&here] { return here.timeline(); });
    o.shiftFlow = [services](QWidget* context) { return openShiftFlow(context, services); };
  };
  const DateTime now = world.clock.now();
  openShift(100, now.subtract(2h));
  mount();
  sell("s_here", now.subtract(1h), {pay(PaymentMethod::cash, 40)}, 0, mine);
  Sale pulled = sampleSale("s_there");
  pulled.createdAt = now.subtract(30min);
  pulled.receiptNo = ReceiptNumber::fromDay(pulled.createdAt.toLocal(), 1, theirs).text();
  pulled.payments = {pay(PaymentMethod::cash, 500)};
  pulled.total = 500;
  pulled.cloudSynced = true;
  world.hub.saleQueueProvider().mergeRemoteSales({pulled});
  settle();
  // Shows that the other till's bill did reach this queue, so the count of 1 below comes from the
  // form's own selection.
  ASSERT_FALSE(world.hub.saleQueueProvider().get("s_there", TillPageWorld::kShop) == nullptr);

  click("till_menu_shift");
  EXPECT_EQ(label("shift_summary_จำนวนบิล"), "1");
  // 100 float + 40 from this till = 140; the other till's 500 stays out.
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "140");
}

// The drawer holds the cash of every bill sold through it, whichever shop
// was signed in; and a till whose number changed in the shift sold under both.
TEST_F(ShiftFlowTest, TheCloseFormCountsEveryShopsBillsUnderEveryNumberTheTillHeld) {
  const DateTime now = world.clock.now();
  const int earlier = kStation + 2;
  // The till held kStation + 2 until one hour ago and kStation since then. With the shift opened
  // two hours ago, the change falls inside it.
  timeline = TillStationTimeline(
      kStation, {{earlier, DateTime::fromMicrosecondsSinceEpoch(0, true)}, {kStation, now.subtract(1h)}});
  openShift(100, now.subtract(2h));
  mount();
  sell("s_earlier_number", now.subtract(90min), {pay(PaymentMethod::cash, 40)}, 0, earlier);
  sell("s_now_number", now.subtract(30min), {pay(PaymentMethod::cash, 25)});
  // The other till took the freed number after the change.
  sell("s_other_till", now.subtract(20min), {pay(PaymentMethod::cash, 700)}, 0, earlier);
  // A bill of the device's other shop, sold through this drawer.
  Sale other = sampleSale("s_other_shop", "0899999999");
  other.createdAt = now.subtract(40min);
  other.receiptNo = ReceiptNumber::fromDay(other.createdAt.toLocal(), 1, kStation).text();
  other.payments = {pay(PaymentMethod::cash, 300)};
  other.total = 300;
  world.hub.saleQueueProvider().mergeRemoteSales({other});
  settle();
  ASSERT_TRUE(world.hub.saleQueueProvider().rows().find(SaleKey::of("0899999999", "s_other_shop")));

  click("till_menu_shift");
  EXPECT_EQ(label("shift_summary_จำนวนบิล"), "3");
  // 100 float + 40 under the earlier number + 25 under the present one + 300 from the other shop =
  // 465. The 700 carries the earlier number but was sold after the change, so it belongs to the
  // other till.
  EXPECT_EQ(label("shift_summary_เงินสดที่ควรมี"), "465");
}

// Takes pictures of the three screens at two window sizes; the checks here are those inside
// click() and type().
TEST_F(ShiftFlowTest, TheShiftScreensAtPhoneAndDesktopSizes) {
  const DateTime now = world.clock.now();
  const CashShift shift = openShift(500, now.subtract(2h));
  auto in = shifts().addCashMove(shift.id, false, 100, "แลกเหรียญ", "st_1", "แก้ว");
  mount();
  sell("s_cash", now.subtract(90min), {pay(PaymentMethod::cash, 500)}, 200);
  sell("s_void", now.subtract(60min), {pay(PaymentMethod::cash, 70)});
  Future<SaleRow> voided = world.hub.saleQueueProvider().voidSale("s_void", TillPageWorld::kShop, "ผิด");
  settle();
  // The form is left without submitting, so the same shift is still open for the second size. The
  // count of 895.5 is 4.5 short of the expected 500 + 300 + 100 = 900.
  for (const QSize size : {QSize(390, 844), QSize(1920, 1080)}) {
    const QString suffix = QString("_%1x%2").arg(size.width()).arg(size.height());
    world.harness.resize(size);
    settle();
    openFlow();
    type("shift_close_counted", "895.5");
    world.harness.savePng("shift_close" + suffix);
    click("shift_close_close");
  }
  for (const QSize size : {QSize(390, 844), QSize(1920, 1080)}) {
    world.harness.resize(size);
    settle();
    openFlow();
    type("shift_close_counted", "895.5");
    click("shift_close_submit");
    world.harness.savePng(QString("shift_report_%1x%2").arg(size.width()).arg(size.height()));
    click("shift_report_ok");
    // With the shift just closed, the flow now shows the opening sheet; submitting it gives the
    // next size a shift to close.
    openFlow();
    world.harness.savePng(QString("shift_open_%1x%2").arg(size.width()).arg(size.height()));
    click("shift_open_submit");
    world.advance(5000);
  }
}

}  // namespace
}  // namespace tamberlo::testing
