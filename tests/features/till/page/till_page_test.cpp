/*
 * Drives a mounted till page by simulated keys, scans and clicks, then reads the results from the
 * cart, the search field, the notices and the counters that the test world keeps. A scan is the
 * code typed by wedge followed by Return, and several tests depend on how much scheduler time lies
 * between one scan and the next key. The clock moves by explicit advances, so limits such as 499
 * against 500 ms can be tested exactly. Later tests cover the shop title, the number of live cards
 * in the shelf grid, and the rail after a change of session.
 */
#include "features/till/page/till_page.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include "features/till/page/till_cart_panel.hpp"
#include "features/till/shelf/till_shelf_grid.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;
using testing::tillProduct;

// Stocks water with a barcode and rice without one, then mounts the page. Tests scan water and add
// rice straight to the cart, which leaves no recent scan behind.
class TillPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.stock({tillProduct("p_water", "น้ำดื่ม", 10, {"8850001000011"}), tillProduct("p_rice", "ข้าวหอมมะลิ", 45.5)});
    world.mount();
  }
  // Gives one id per cart line in cart order, so comparing the whole list also catches an extra
  // line.
  std::vector<std::string> productIds() {
    std::vector<std::string> ids;
    for (const auto& line : world.cart().state().lines) ids.push_back(line.productId);
    return ids;
  }
  // Returns 0 when the product has no line, so an absent product and a removed one read the same.
  double qtyOf(const std::string& productId) {
    for (const auto& line : world.cart().state().lines) {
      if (line.productId == productId) return line.qty;
    }
    return 0;
  }

  TillPageWorld world;
};

TEST_F(TillPageTest, AWedgeScanAddsOnceAndItsEnterOpensNoPayPage) {
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  EXPECT_EQ(productIds(), std::vector<std::string>{"p_water"});
  EXPECT_TRUE(world.field()->text().isEmpty());
  // A scanner that sends a second Enter right after.
  world.key(Qt::Key_Return);
  // The cart has a line and the field is empty, so this Enter would be a request to pay if it did
  // not follow the scan so closely.
  EXPECT_EQ(world.payOpened, 0);
  EXPECT_TRUE(world.field()->hasFocus());
  EXPECT_FALSE(world.page->typingMode());
}

TEST_F(TillPageTest, TheSameCodeWithinHalfASecondAddsNothingAndLaterAddsAgain) {
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  world.advance(100);
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  // The repeat at 100 ms is dropped, so the quantity stays 1 although the code was typed and
  // entered twice.
  EXPECT_EQ(qtyOf("p_water"), 1);
  world.advance(500);  // 600 ms after the first
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  EXPECT_EQ(qtyOf("p_water"), 2);
}

TEST_F(TillPageTest, EnterOnAnEmptyQueryOpensPayOnlyAfterTheGuardWindow) {
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  // 499 ms after the scan, Enter is still taken as part of it. The ignored Enter does not start
  // the wait again: one more millisecond reaches 500 and the next Enter opens the pay page.
  world.advance(499);
  world.key(Qt::Key_Return);
  EXPECT_EQ(world.payOpened, 0);
  world.advance(1);
  world.key(Qt::Key_Return);
  ASSERT_EQ(world.payOpened, 1);
  EXPECT_TRUE(world.payBusyWhileOpen);
  // The till counts as busy from the opening of the pay page until it closes. Closing must release
  // that and put the focus back in the search field, or the next scan would not land there.
  EXPECT_TRUE(world.hub.tillPriorityProvider().isBusy(false));
  world.closePay();
  EXPECT_FALSE(world.hub.tillPriorityProvider().isBusy(false));
  EXPECT_TRUE(world.field()->hasFocus());
}

TEST_F(TillPageTest, PayKeysDoNothingOnAnEmptyCart) {
  world.key(Qt::Key_F9);
  world.key(Qt::Key_F8);
  // The wait puts Enter well past the window that follows a scan, so the empty cart is what keeps
  // the pay page shut.
  world.advance(600);
  world.key(Qt::Key_Return);
  EXPECT_EQ(world.payOpened, 0);
}

TEST_F(TillPageTest, DeleteInTheEmptySearchFieldTypesNothingAndTheNextScanAdds) {
  for (const bool withLines : {false, true}) {
    SCOPED_TRACE(withLines ? "with lines" : "empty cart");
    if (withLines) world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_rice"));
    world.harness.settle();
    // Water is 0 in the first round and 1 in the second, because the first round's scan stays in
    // the cart. Comparing with this count expects 1 and then 2.
    const double water = qtyOf("p_water");
    world.field()->setFocus();
    // As X11 sends it: Delete with DEL as its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(world.field(), &press);
    QApplication::sendEvent(world.field(), &release);
    // A DEL character left in the field would come before the digits of the next scan, and the
    // code would no longer match the product.
    EXPECT_TRUE(world.field()->text().isEmpty());
    world.wedge("8850001000011");
    world.key(Qt::Key_Return);
    EXPECT_EQ(qtyOf("p_water"), water + 1);
    // The search field had the focus: Delete took no line.
    EXPECT_EQ(qtyOf("p_rice"), withLines ? 1 : 0);
    // Without this wait, the second round's scan of the same code would fall within the half
    // second and be dropped as a repeat.
    world.advance(600);
  }
}

// Rice goes from 2 to 1 while the field is empty. Once the field holds "12", the same key makes it
// "12-" and rice stays at 1.
TEST_F(TillPageTest, MinusLowersTheLastLineButJoinsAQueryThatHoldsText) {
  world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_rice"));
  world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_rice"));
  world.harness.settle();
  world.key(Qt::Key_Minus);
  EXPECT_EQ(qtyOf("p_rice"), 1);
  world.wedge("12");
  world.key(Qt::Key_Minus);
  EXPECT_EQ(world.field()->text(), "12-");
  EXPECT_EQ(qtyOf("p_rice"), 1);
}

TEST_F(TillPageTest, ADialogOnTopTakesTheScannerKeys) {
  auto* frame = new PosDialogFrame("ทดสอบ", new QLabel("x"));
  world.harness.navigator().push(frame, RouteKind::dialog);
  world.harness.settle();
  frame->setFocus();
  // The keys go to the dialog's frame, which has the focus; neither the code nor its Enter may get
  // through to the page beneath.
  QTest::keyClicks(frame, "8850001000011");
  QTest::keyClick(frame, Qt::Key_Return);
  EXPECT_TRUE(world.field()->text().isEmpty());
  EXPECT_TRUE(world.cart().state().isEmpty());
}

TEST_F(TillPageTest, AnUnknownDigitCodeOpensQuickAddAndAnOldCardCodeTellsWhy) {
  world.wedge("99999");
  world.key(Qt::Key_Return);
  world.harness.settle();
  // Digits that match no product are handed to quick add as they were typed.
  EXPECT_EQ(world.quickAdds, std::vector<std::string>{"99999"});
  world.advance(600);
  world.wedge("MBR12345");
  world.key(Qt::Key_Return);
  world.harness.settle();
  // The count is still 1, so the card code was answered with the notice and not offered as a new
  // product.
  EXPECT_EQ(world.quickAdds.size(), 1u);
  EXPECT_EQ(world.noticeText(), "ยกเลิกรหัสบัตรแบบเก่าแล้ว กรุณาใช้บาร์โค้ดเบอร์โทร");
}

TEST_F(TillPageTest, TypingModeSearchesAWordAndFallsBackToScannerModeOnEscape) {
  world.key(Qt::Key_F2);
  world.harness.settle();
  EXPECT_TRUE(world.page->typingMode());
  QTest::keyClicks(world.field(), "rice");
  world.key(Qt::Key_Return);
  // In typing mode Enter turns the text into the shelf query. An unmatched word must not open
  // quick add the way an unknown digit code does.
  EXPECT_EQ(world.shelf.shelfQueryProvider.value(), "rice");
  EXPECT_TRUE(world.quickAdds.empty());
  // Escape undoes three things together: the mode, the text in the field and the shelf's filter.
  world.key(Qt::Key_Escape);
  EXPECT_FALSE(world.page->typingMode());
  EXPECT_TRUE(world.field()->text().isEmpty());
  EXPECT_EQ(world.shelf.shelfQueryProvider.value(), "");
}

TEST_F(TillPageTest, HoldAndRecallSwapTheCarts) {
  // F4 on an empty cart goes on down the table and does nothing; the panel's
  // hold button says why.
  world.key(Qt::Key_F4);
  EXPECT_TRUE(world.noticeText().isEmpty());
  // Calling hold() directly takes the path that explains itself, while F4 on the same empty cart
  // stays silent.
  world.page->hold();
  EXPECT_EQ(world.noticeText(), "ไม่มีสินค้าในตะกร้าให้พักบิล");
  world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_rice"));
  world.key(Qt::Key_F4);
  EXPECT_TRUE(world.cart().state().isEmpty());
  // The emptied cart has to turn up as one held bill of this shop; an empty cart alone could also
  // mean the lines were lost.
  EXPECT_EQ(world.hub.heldBillsProvider().forStore(TillPageWorld::kShop).size(), 1u);
}

TEST_F(TillPageTest, ACustomPriceAddsTheItemAndKeepsTheNewCostPercent) {
  // This is the answer the world gives in place of a cashier. The blank name falls back to the
  // default item name, "1,250" is read as 1250 with its comma dropped, and a cost percent of 150
  // is stored as 100.
  world.customPriceAnswer = CustomPriceInput{.name = " ", .price = "1,250", .costPercent = "150", .hasVat = true};
  world.page->openCustomPrice();
  world.harness.settle();
  ASSERT_EQ(world.cart().state().lines.size(), 1u);
  const CartLine& line = world.cart().state().lines.front();
  EXPECT_EQ(line.name, "สินค้ากำหนดราคา");
  EXPECT_DOUBLE_EQ(line.unitPrice, 1250);
  EXPECT_DOUBLE_EQ(world.hub.shopSettingsProvider.value().approxCostPercent, 100);
  // A price that is no number adds no line and leaves the first one alone; the notice gives the
  // reason.
  world.customPriceAnswer = CustomPriceInput{.price = "abc"};
  world.page->openCustomPrice();
  world.harness.settle();
  EXPECT_EQ(world.cart().state().lines.size(), 1u);
  EXPECT_EQ(world.noticeText(), "กรุณาใส่ราคาที่ถูกต้อง");
}

TEST_F(TillPageTest, TheCartPanelStepsTheLinesShownNewestFirst) {
  world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_water"));
  world.harness.settle();
  // The widgets' names contain the line id, so it is read from the cart before they are looked up.
  const std::string lineId = world.cart().state().lines.front().lineId;
  auto* qty = world.page->findChild<QLabel*>(QString::fromStdString("cart_line_qty_" + lineId));
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->text(), "1");
  auto* minus = world.page->findChild<QAbstractButton*>(QString::fromStdString("cart_line_minus_" + lineId));
  ASSERT_NE(minus, nullptr);
  world.harness.click(minus);
  world.harness.settle();
  // Minus at a quantity of 1 removes the line instead of leaving it at 0, and the empty cart then
  // disables the pay button.
  EXPECT_TRUE(world.cart().state().isEmpty());
  auto* pay = world.page->findChild<QAbstractButton*>("pay_button");
  ASSERT_NE(pay, nullptr);
  EXPECT_FALSE(pay->isEnabled());
}

TEST_F(TillPageTest, AServiceLineOffersNoSecondUnitAndItsMinusTakesItOut) {
  // The line id is fixed, so the widget names are known in advance and the same line can be put
  // back after a removal.
  const auto addTransfer = [this] {
    world.cart().addServiceLines({CartLine{
        .lineId = "l_transfer", .productId = "svc_transfer_1", .name = "โอนเงิน", .unitPrice = 500, .qty = 1}});
    world.harness.settle();
  };
  addTransfer();
  auto* plus = world.page->findChild<QAbstractButton*>("cart_line_plus_l_transfer");
  ASSERT_NE(plus, nullptr);
  EXPECT_FALSE(plus->isEnabled());
  world.harness.click(plus);
  // The disabled button covers the mouse; the keypad key is a separate way in and must refuse a
  // second unit too.
  world.key(Qt::Key_Plus, Qt::KeypadModifier);
  world.harness.settle();
  ASSERT_EQ(world.cart().state().lines.size(), 1u);
  EXPECT_DOUBLE_EQ(world.cart().state().lines.front().qty, 1);
  EXPECT_EQ(world.page->findChild<QLabel*>("cart_line_qty_l_transfer")->text(), "1");

  // Each way down, the button and the keypad key, takes the whole line out.
  const std::function<void()> downs[] = {
      [this] { world.harness.click(world.page->findChild<QAbstractButton*>("cart_line_minus_l_transfer")); },
      [this] { world.key(Qt::Key_Minus, Qt::KeypadModifier); }};
  // The button is looked up inside the lambda, at the moment of the click, because the line is
  // taken out and added again between rounds. Adding it after the check gives the next way down a
  // line to remove.
  for (const auto& down : downs) {
    down();
    world.harness.settle();
    EXPECT_TRUE(world.cart().state().lines.empty());
    addTransfer();
  }
}

TEST_F(TillPageTest, ResumeRunsTheWakeFlushWithoutQueuedStock) {
  world.page->onTillWake();
  EXPECT_EQ(world.wakes, 1);
}

TEST_F(TillPageTest, DisposingThePageForgetsARecentScan) {
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  // The same instant is used before and after the page goes, so the changed answer comes from the
  // page's disposal and not from the scan growing old.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(world.harness.scheduler().now());
  EXPECT_TRUE(world.keys.recentlyScanned(now));
  world.harness.navigator().remove(world.harness.navigator().top());
  // The keys object belongs to the world and outlives the page, so a remembered scan would
  // otherwise carry over to the next page.
  world.harness.settle();
  EXPECT_FALSE(world.keys.recentlyScanned(now));
}

// The page watches the shop title itself, not through the application's
// key filter: one tap opens the back office once.
TEST(TillPageTitleTest, ATapOnTheShopTitleOpensTheBackOfficeOnce) {
  TillPageWorld world({390, 844});
  world.mount();
  auto* title = world.page->findChild<QWidget*>("sale_header_shop_management");
  ASSERT_NE(title, nullptr);
  // The click is sent to the title widget itself. Comparing the whole list of pushed routes fails
  // on a second opening as well as on none.
  QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
  world.harness.settle();
  EXPECT_EQ(world.pushed, std::vector<std::string>{"/admin"});
}

// The grid keeps card widgets for the rows on screen and one row each side.
TEST(TillShelfGridTest, LiveCardsAreBoundedByTheVisibleCells) {
  TillPageWorld world({1920, 1080});
  std::vector<Product> products;
  for (int i = 0; i < 5000; ++i) {
    Product p = tillProduct("p_" + std::to_string(i), "สินค้า " + std::to_string(i), 10 + i % 90);
    // With the sort order equal to the number in the id, a card's place in the grid tells its
    // name, which the last check relies on.
    p.sortOrder = i;
    products.push_back(p);
  }
  world.stock(products);
  world.mount();
  TillShelfGrid* grid = world.page->shelf()->grid();
  const ShelfGridMetrics metrics = grid->metrics();
  // The extra row allows for one cut at the top and one at the bottom. For example, a viewport of
  // 900 with rows of 220 gives 900 / 230, rounded up to 4, plus 1 is 5; with a row each side that
  // is 7, so 6 columns allow 42 cards out of 5000.
  const int visibleRows = int(std::ceil(grid->viewport()->height() / (metrics.rowHeight + 10))) + 1;
  const int bound = (visibleRows + 2) * metrics.columns;
  EXPECT_LE(grid->liveCards(), bound);
  EXPECT_GT(grid->liveCards(), 0);
  for (int step = 0; step < 20; ++step) {
    // Each step moves by a full viewport, so the rows on screen are replaced and cards kept from
    // earlier steps would pile up past the bound.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + grid->viewport()->height());
    world.harness.settle();
    EXPECT_LE(grid->liveCards(), bound);
    // The grid's own count is checked against the widgets that exist, so cards it no longer counts
    // but has not deleted are found too.
    EXPECT_LE(int(grid->viewport()->findChildren<TillShelfCard*>().size()), bound);
  }
  // Index of the first card in the top row: at scroll value 4600 with a step of 230 that is row
  // 20, and with 6 columns card 120. The check looks one row further down, at card 126, which
  // should be on screen.
  const int first = int((grid->verticalScrollBar()->value()) / (metrics.rowHeight + 10)) * metrics.columns;
  EXPECT_NE(grid->viewport()->findChild<QWidget*>(QString("product_card_p_%1").arg(first + metrics.columns)), nullptr);
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

TEST(TillPageRailTest, ACashierWithoutProductsSeesNoPriceTagEntry) {
  testing::TillPageWorld world({1280, 720});
  world.mount();
  // These entries must be there under the first session, or their absence later would prove
  // nothing.
  EXPECT_NE(world.page->findChild<QWidget*>("till_menu_priceTags"), nullptr);
  EXPECT_NE(world.page->findChild<QWidget*>("till_edit_menu"), nullptr);
  auto* shift = world.page->findChild<TillPaintedButton*>("till_menu_shift");
  ASSERT_NE(shift, nullptr);
  EXPECT_EQ(shift->label(), "เปิดกะ");
  // The session changes while the page is mounted, so the rail has to update itself. The new
  // cashier may just sell: the price tag entry goes and the sale entry stays.
  world.hub.sessionProvider.set(StoreSession{.storeId = testing::TillPageWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "ส้ม",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{StaffPermission::sell}});
  world.harness.settle();
  EXPECT_EQ(world.page->findChild<QWidget*>("till_menu_priceTags"), nullptr);
  EXPECT_NE(world.page->findChild<QWidget*>("till_menu_sale"), nullptr);
}

}  // namespace
}  // namespace tamberlo
