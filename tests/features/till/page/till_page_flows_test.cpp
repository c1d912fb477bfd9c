// The till page's start-up job, customer display, held bills, coupon scans,
// page shortcuts, menu order and position dialog, driven as a cashier does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/router/customer_display_launch.hpp"
#include "features/hub/held_bills.hpp"
#include "features/till/header/till_cash_drawer.hpp"
#include "features/till/shelf/till_shelf.hpp"
#include "tests/features/till/till_cart_world.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {
namespace {

// A till world with two products and scripted coupons. The page is not mounted here, because
// several tests have to put in their own hooks or another session first.
class TillPageFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.hub.useReceiptCoupons(coupons.access());
    world.stock({tillProduct("p_water", "น้ำดื่ม", 10, {"8850001000011"}), tillProduct("p_rice", "ข้าวหอมมะลิ", 45.5)});
  }
  void add(const char* id) {
    // `id` has to be one of the stocked products, as the result of the lookup is dereferenced
    // directly.
    world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId(id));
    // Each add takes 500 ms of the test's clock, which counts towards any timer that is running.
    world.advance(500);
  }
  std::vector<std::string> productIds() {
    std::vector<std::string> ids;
    // Keeps the order of the cart, so comparing the result checks the order of the lines too.
    for (const auto& line : world.cart().state().lines) ids.push_back(line.productId);
    return ids;
  }
  template <class W = QWidget>
  W* find(const char* name) {
    // Gives null when no such widget exists, which is how a closed dialog is recognised.
    return world.harness.window().findChild<W*>(name);
  }

  TillPageWorld world;
  ScriptedCoupons coupons;
};

TEST_F(TillPageFlowsTest, TheStartUpJobScansAlertsForTheShopAndRunsAgainAfterAFailure) {
  std::vector<std::string> scans;
  world.scanAlerts = [&](std::string storeId) {
    scans.push_back(storeId);
    // The first call fails and later ones succeed, so exactly one repeat is expected.
    return scans.size() == 1 ? Future<void>::error(std::make_exception_ptr(std::runtime_error("offline")))
                             : Future<void>::done();
  };
  world.mount();
  world.advance(700);
  EXPECT_TRUE(scans.empty());
  // Nothing has run at 700 ms and the first scan is there at 900 ms, so the delay lies between the
  // two.
  world.advance(200);
  EXPECT_EQ(scans, std::vector<std::string>{TillPageWorld::kShop});
  // The repeat after the failure comes within these two seconds.
  world.advance(2000);
  EXPECT_EQ(scans, (std::vector<std::string>{TillPageWorld::kShop, TillPageWorld::kShop}));
  // A scan that succeeded ends the job: five more seconds bring no third call.
  world.advance(5000);
  EXPECT_EQ(scans.size(), 2u);
}

TEST_F(TillPageFlowsTest, TheStartUpJobPullsCentralImagesWithoutIntervalOrContribution) {
  std::vector<std::pair<std::chrono::milliseconds, bool>> calls;
  bool screenThere = false;
  world.centralImages.autoSync = [&](TillCentralImages::Screen screen, std::chrono::milliseconds interval,
                                     bool contribute) {
    calls.emplace_back(interval, contribute);
    // `screen` is tested before it is called, as it may be empty. A true result shows that the job
    // passed on a page that is there.
    screenThere = screen && screen();
    // Fails on purpose, to show that the failure is logged and does not keep the alert scan from
    // running.
    return Future<AutoImageSyncResult>::error(std::make_exception_ptr(std::runtime_error("offline")));
  };
  int scans = 0;
  world.scanAlerts = [&](std::string) {
    ++scans;
    return Future<void>::done();
  };
  world.mount();
  world.advance(1000);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(std::chrono::milliseconds(0), false));
  EXPECT_TRUE(screenThere);
  EXPECT_TRUE(world.logger.contains("till image sync: "));
  EXPECT_EQ(scans, 1) << "the failure goes on to the alerts";
}

TEST_F(TillPageFlowsTest, TheStartUpJobOfTheDemoShopEndsAtOnce) {
  int scans = 0;
  world.scanAlerts = [&](std::string) {
    ++scans;
    return Future<void>::done();
  };
  // The session is replaced before the mount, so the start-up job finds the demo shop from its
  // first moment.
  world.hub.sessionProvider.set(StoreSession{.storeId = "store_demo",
                                             .storeName = "ร้านเดโม่",
                                             .staffId = "st_1",
                                             .staffName = "แก้ว",
                                             .staffRole = StaffRole::owner});
  world.mount();
  // Far beyond the 900 ms by which an ordinary shop has had its first scan.
  world.advance(3000);
  EXPECT_EQ(scans, 0);
}

TEST_F(TillPageFlowsTest, WakeAppliesTheShopsUnappliedStockOnceAndRefreshesTheShelf) {
  world.mount();
  MemorySaleQueue& queue = world.hub.saleQueueProvider();
  // The starting stock that the figures below are counted from.
  world.hub.stockLedgerProvider().set("p_water", 10);
  Sale applied = sampleSale("s_applied");
  applied.stockApplied = true;
  // One sale still to be applied, one applied already, and one of another shop. Only the first may
  // change this shop's stock.
  for (Sale sale : {sampleSale("s_open"), applied, sampleSale("s_other", "0899999999")}) {
    Future<void> stored = queue.enqueue(sale);
    world.harness.settle();
  }
  // The queue counts across shops here: `s_open` and `s_other`.
  ASSERT_EQ(queue.needingStockApplied().size(), 2u);
  const int64_t revision = world.hub.catalog.catalogRevisionProvider.value();

  // The wake is counted at once, while the stock is checked after the clock has moved.
  world.page->onTillWake();
  EXPECT_EQ(world.wakes, 1);
  world.advance(200);
  // 10 − 2 = 8: `s_open` takes two off, and the other two sales take nothing.
  EXPECT_DOUBLE_EQ(world.hub.stockLedgerProvider().of("p_water"), 8);
  EXPECT_DOUBLE_EQ(world.hub.catalog.catalogIndexProvider().byId("p_water")->stock, 8);
  EXPECT_TRUE(queue.get("s_open", TillPageWorld::kShop)->stockApplied);
  // The other shop's sale stays marked as open, so its stock can still be applied there.
  EXPECT_FALSE(queue.get("s_other", "0899999999")->stockApplied);
  EXPECT_GT(world.hub.catalog.catalogRevisionProvider.value(), revision);

  // Applied meanwhile, by the post-payment stage: the job skips it.
  Future<void> stored = queue.enqueue(sampleSale("s_paid"));
  world.harness.settle();
  world.page->onTillWake();
  // Marked after the wake but before the clock moves, so the job has to look at the sale again
  // when it runs. Otherwise the stock would drop once more, from 8 to 6.
  queue.markStockApplied("s_paid", TillPageWorld::kShop);
  world.advance(200);
  EXPECT_EQ(world.wakes, 2);
  EXPECT_DOUBLE_EQ(world.hub.stockLedgerProvider().of("p_water"), 8);
}

TEST_F(TillPageFlowsTest, ResumeUnderTheServicesOverlayLeavesFocusButStillRecovers) {
  world.mount();
  world.field()->clearFocus();
  world.hub.shopServicesOverlayOpenProvider.set(true);
  world.harness.settle();
  // The signal is emitted by hand, to act as the program coming back to the front.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  world.harness.settle();
  EXPECT_FALSE(world.field()->hasFocus());
  // The wake work runs even though the focus was left alone.
  EXPECT_EQ(world.wakes, 1);
  // Closing the overlay gives the scanner its field back.
  world.hub.shopServicesOverlayOpenProvider.set(false);
  world.harness.settle();
  EXPECT_TRUE(world.field()->hasFocus());
  // The field got the focus when the overlay closed. It is cleared so that the next check proves
  // the resume gives it back.
  world.field()->clearFocus();
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  world.harness.settle();
  EXPECT_TRUE(world.field()->hasFocus());
  EXPECT_EQ(world.wakes, 2);
}

TEST_F(TillPageFlowsTest, PrimaryWindowFocusRefocusesTheScannerUnlessTheCashierTypesElsewhere) {
  world.mount();
  // Sends the message the way the host side does and lets the page handle it. The answer itself is
  // not looked at.
  auto focusReport = [&] {
    Future<nlohmann::ordered_json> answered =
        world.hub.methodChannels.invokeFromHost("tamberlo/customer_display", {.method = "primaryWindowFocus"});
    world.harness.settle();
  };
  // The page is the parent and deletes the field, so the test does not.
  auto* other = new QLineEdit(world.page);
  other->show();
  other->setFocus();
  world.harness.settle();
  focusReport();
  EXPECT_TRUE(other->hasFocus());
  // With no field in use, the open overlay is the only thing left that holds the focus back.
  other->clearFocus();
  world.hub.shopServicesOverlayOpenProvider.set(true);
  world.harness.settle();
  focusReport();
  EXPECT_FALSE(world.field()->hasFocus());
  world.hub.shopServicesOverlayOpenProvider.set(false);
  world.harness.settle();
  // Closing the overlay focuses the field by itself, so the focus is cleared again before the
  // report.
  world.field()->clearFocus();
  focusReport();
  EXPECT_TRUE(world.field()->hasFocus());
}

TEST_F(TillPageFlowsTest, ASecondDisplayOpenWhileTheFirstRunsDoesNothing) {
  world.mount();
  add("p_rice");
  int asked = 0;
  // Left unanswered for now, which keeps the first opening under way while the second call is
  // made.
  Promise<CustomerDisplayOpenResult> answer;
  world.displayOpener = [&] {
    ++asked;
    return answer.future();
  };
  std::vector<CustomerDisplaySnapshot> shown;
  auto watch = world.hub.customerDisplayBridgeProvider().snapshots().listen(
      [&](const CustomerDisplaySnapshot& s) { shown.push_back(s); });
  Future<void> first = world.page->openCustomerDisplay();
  world.page->openCustomerDisplay();
  world.harness.settle();
  EXPECT_EQ(asked, 1);
  // One snapshot for two calls: the second call neither asks the opener nor sends the cart again.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].mode, CustomerDisplayMode::cart);
  EXPECT_DOUBLE_EQ(shown[0].totalHint, 45.5);
  // The answer ends the first opening. After that a new call is let through, and the opener is
  // asked a second time.
  answer.setValue({.opened = true});
  world.harness.settle();
  EXPECT_TRUE(first.isDone());
  EXPECT_EQ(world.noticeText(), "เปิดจอลูกค้าแล้ว");
  world.page->openCustomerDisplay();
  world.harness.settle();
  EXPECT_EQ(asked, 2);
}

// A display that did not open says why when it gives a reason, and shows
// nothing when it gives none.
TEST_F(TillPageFlowsTest, ADisplayThatDidNotOpenSaysWhereItCanShow) {
  world.mount();
  CustomerDisplayOpenResult answer{.opened = false, .message = "ต่อจอที่สอง", .reason = "no_secondary"};
  // `answer` is captured by reference and read at each call, so changing it below changes what the
  // next opening returns.
  world.displayOpener = [&] { return Future<CustomerDisplayOpenResult>::value(answer); };
  world.page->openCustomerDisplay();
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "ต่อจอที่สอง");
  // Lets the first notice go, or the check for an empty text would still find it.
  world.advance(5000);
  answer = {};
  world.page->openCustomerDisplay();
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "");
}

TEST_F(TillPageFlowsTest, TheDrawerEntrySaysWhatHappenedToTheDrawer) {
  // The drawer asks for this through a reference, so flipping it between two presses switches the
  // path without a new mount.
  bool demo = true;
  world.moreOpeners = [&](TillPageOpeners& o) {
    o.cashDrawer =
        tillCashDrawer(tillOpenCashDrawer(world.hub, [&demo] { return demo; }), world.hub.shopSettingsProvider);
  };
  world.mount();
  auto press = [&] {
    world.advance(3000);  // the last notice has gone
    world.harness.click(find<QAbstractButton>("till_menu_drawer"));
  };
  press();
  EXPECT_EQ(world.noticeText(), "เดโม่ · จำลองเปิดลิ้นชักเงินแล้ว");
  demo = false;
  press();
  // Without a slip printer the entry still reports an open drawer and adds that no printer is set
  // up.
  EXPECT_EQ(world.noticeText(), "เปิดลิ้นชักแล้ว (ยังไม่ได้ตั้งเครื่องพิมพ์สลิป)");

  QTcpServer printer;
  // Port 0 lets the system pick a free port, which is read back for the settings and for the
  // expected notice.
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
  QByteArray received;
  QObject::connect(&printer, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = printer.nextPendingConnection();
    // The bytes are appended, because TCP may deliver them in more than one piece.
    QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
  });
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  settings.slipPrinter.device.enabled = true;
  settings.slipPrinter.device.host = "127.0.0.1";
  settings.slipPrinter.device.port = printer.serverPort();
  world.hub.shopSettingsProvider.set(settings);
  press();
  const QString opened = "เปิดลิ้นชักแล้ว · LAN 127.0.0.1:" + QString::number(printer.serverPort());
  // The socket runs in real time while the page's timers follow the test's clock, so each turn
  // serves both. It ends when the notice and at least five bytes are there.
  testing::turnUntil(
      testing::printingTurn([this](std::chrono::milliseconds d) { world.advance(static_cast<int>(d.count())); }),
      [&] { return world.noticeText() == opened && received.size() >= 5; });
  EXPECT_EQ(world.noticeText(), opened);
  // The length is given because the third byte is zero; without it the expected text would end
  // after two bytes.
  EXPECT_EQ(received, QByteArray("\x1b\x70\x00\x19\x19", 5));
}

TEST_F(TillPageFlowsTest, RecallingFromTheHeldListSwapsTheCartsNewestFirst) {
  world.mount();
  world.key(Qt::Key_F6);
  EXPECT_EQ(world.noticeText(), "ยังไม่มีบิลที่พักไว้");
  // Water is held first, then rice, and a cart with both stays open. The list is newest first, so
  // rice is at 0 and water at 1.
  add("p_water");
  world.key(Qt::Key_F4);
  add("p_rice");
  world.key(Qt::Key_F4);
  add("p_water");
  add("p_rice");
  const auto held = world.hub.heldBillsProvider().forStore(TillPageWorld::kShop);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].cart.lines.front().productId, "p_rice");

  world.key(Qt::Key_F6);
  world.harness.settle();
  auto* dialog = find<QWidget>("held_bills_dialog");
  ASSERT_NE(dialog, nullptr);
  QStringList titles;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    if (label->text().contains("บิลที่พักไว้")) titles << label->text();
  }
  EXPECT_EQ(titles, QStringList{"บิลที่พักไว้ (2)"}) << "the title once, with the count";
  // The button's name carries the bill's id. The older bill is recalled, so that taking the top
  // one by mistake would show.
  auto* recall = find<QAbstractButton>(("held_bill_recall_" + held[1].id).c_str());
  ASSERT_NE(recall, nullptr);
  world.harness.click(recall);
  world.harness.settle();
  EXPECT_EQ(find<QWidget>("held_bills_dialog"), nullptr);
  EXPECT_EQ(productIds(), std::vector<std::string>{"p_water"});
  const auto after = world.hub.heldBillsProvider().forStore(TillPageWorld::kShop);
  ASSERT_EQ(after.size(), 2u);
  // The open cart with two lines was held in its turn and is now on top. The recalled bill has
  // left the list, so the count stays at two.
  EXPECT_EQ(after[0].cart.lines.size(), 2u);
  // The rice bill has moved from 0 to 1.
  EXPECT_EQ(after[1].id, held[0].id);
  EXPECT_EQ(world.noticeText(), "เรียกบิลแล้ว");
  EXPECT_TRUE(world.field()->hasFocus());
}

// Esc leaves the held bills as their "ปิด" does, and on the till itself
// still only clears the query.
TEST_F(TillPageFlowsTest, EscClosesTheHeldBillsAndOnTheTillClearsTheQuery) {
  world.mount();
  add("p_water");
  world.key(Qt::Key_F4);
  world.key(Qt::Key_F6);
  world.harness.settle();
  ASSERT_NE(find<QWidget>("held_bills_dialog"), nullptr);
  world.key(Qt::Key_Escape);
  world.harness.settle();
  EXPECT_EQ(find<QWidget>("held_bills_dialog"), nullptr);
  // Closing with Esc neither recalls nor removes the bill.
  EXPECT_EQ(world.hub.heldBillsProvider().forStore(TillPageWorld::kShop).size(), 1u);
  world.field()->setText("น้ำ");
  world.key(Qt::Key_Escape);
  EXPECT_EQ(world.field()->text(), "");
  // Only the till itself is left, so the second Esc cleared the text and did not close the page.
  EXPECT_EQ(world.harness.navigator().depth(), 1);
}

TEST_F(TillPageFlowsTest, ACouponScanNeedsGoodsAndNamesTheCodeAndDiscountOnceApplied) {
  world.mount();
  world.wedge("CPN-AB12CD");
  world.key(Qt::Key_Return);
  EXPECT_EQ(world.noticeText(), "ใส่สินค้าก่อน แล้วค่อยยิงบาร์โค้ดคูปอง");
  // With an empty cart the code is turned down before the coupon source is read.
  EXPECT_EQ(coupons.reads(), 0);
  EXPECT_TRUE(world.field()->text().isEmpty());

  add("p_rice");
  world.advance(600);
  world.wedge("CPN-AB12CD");
  world.key(Qt::Key_Return);
  ASSERT_EQ(coupons.validations.size(), 1u);
  // The coupon is read in two steps. This one answers with nothing, and the lookup is asked once
  // that has arrived.
  coupons.pendingValidations.front().setValue(std::nullopt);
  world.harness.settle();
  ASSERT_EQ(coupons.lookups.size(), 1u);
  coupons.pendingLookups.front().setValue(IssuedCoupon{.code = "CPN-AB12CD", .discountAmount = 12.5});
  world.harness.settle();
  EXPECT_EQ(world.cart().state().couponCode, "CPN-AB12CD");
  // The notice writes the amount without trailing zeros, 12.5 and not 12.50.
  EXPECT_EQ(world.noticeText(), "ใช้คูปอง CPN-AB12CD ลด 12.5 บาท");
  EXPECT_TRUE(world.field()->hasFocus());
}

TEST_F(TillPageFlowsTest, APayKeyReachesThePageWhileAnotherFieldHasFocus) {
  world.mount();
  auto* other = new QLineEdit(world.page);
  other->show();
  other->setFocus();
  world.harness.settle();
  world.key(Qt::Key_F9);
  EXPECT_EQ(world.payOpened, 0);  // an empty cart
  add("p_water");
  other->setFocus();
  world.advance(600);
  // Sent to the other field itself, yet it has to open the pay sheet as a key on the page would.
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(world.payOpened, 1);
  // Closed before the next key, so that the count of two stands for a new opening.
  world.closePay();
  other->setFocus();
  QTest::keyClick(other, Qt::Key_F8);
  EXPECT_EQ(world.payOpened, 2);
  world.closePay();
}

TEST_F(TillPageFlowsTest, MovesInTheMenuEditorAreSavedForTheShopAndShownOnTheRail) {
  world.mount();
  // The future is done once the editor has closed, which is checked after the save.
  Future<void> edited = world.page->editTillMenu();
  world.harness.settle();
  auto* down = find<QAbstractButton>("till_menu_down_sale");
  ASSERT_NE(down, nullptr);
  // Moves sale from the top to index 1; nothing is written until the save button is pressed.
  world.harness.click(down);
  world.harness.settle();
  world.harness.click(find<QAbstractButton>("till_menu_save"));
  world.harness.settle();
  EXPECT_TRUE(edited.isDone());
  const auto order = world.menus.tillMenuOrderProvider.of(TillPageWorld::kShop).order.value();
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[1], TillMenu::sale);
  EXPECT_EQ(world.noticeText(), "บันทึกลำดับเมนูบนเครื่องนี้แล้ว");
  // The order is checked in the preferences under the shop's key too, since the provider alone
  // would not show that it was stored.
  EXPECT_EQ(world.prefs.getStringList("till_menu_order_v1_" + std::string(TillPageWorld::kShop))->at(1), "sale");
}

TEST_F(TillPageFlowsTest, ThePositionDialogClosesOnlyWithANumberInRange) {
  world.mount();
  std::vector<QString> notices;
  // Opens at position 2 of 5. The callback gathers the notices here instead of showing them on the
  // till.
  Future<std::optional<int>> chosen =
      promptTillMovePosition(world.page, 2, 5, "ย้ายหมวดหมู่", [&](const QString& text, int) { notices.push_back(text); });
  world.harness.settle();
  auto* field = find<QLineEdit>("till_move_position_field");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "2");
  EXPECT_TRUE(field->hasFocus());
  // A tap selects the whole text only while it reads 0.
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_FALSE(field->hasSelectedText());
  field->setText("0");
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_EQ(field->selectedText(), "0");
  // Below the range, above it, and no number at all. Each is tried with the button and with Enter,
  // and the dialog has to stay open.
  for (const char* text : {"0", "6", ""}) {
    field->setText(text);
    world.harness.click(find<QAbstractButton>("till_move_position_ok"));
    QTest::keyClick(field, Qt::Key_Return);
    world.harness.settle();
    EXPECT_FALSE(chosen.isDone()) << text;
  }
  // Six tries give three notices in all, with the range from 1 to 5 in the text.
  EXPECT_EQ(notices, std::vector<QString>(3, "ใส่ตัวเลข 1–5"));
  // The upper end belongs to the range, and Enter alone is enough to close.
  field->setText("5");
  QTest::keyClick(field, Qt::Key_Return);
  world.harness.settle();
  ASSERT_TRUE(chosen.isDone());
  EXPECT_EQ(chosen.get(), 5);
}

}  // namespace
}  // namespace tamberlo::testing
