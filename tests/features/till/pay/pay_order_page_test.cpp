/*
 * Drives the pay sheet at phone size, with a bill of 100, through its separate order page. The
 * tests enter tenders or a discount, open the page and read or tap what it shows. Removing a
 * tender, clearing the discount and editing the coupon each close the page, so their results are
 * read from the sheet, the cart or the dialog that follows.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "features/till/pay/pay_order_sidebar.hpp"
#include "tests/features/till/pay_sheet_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;

class PayOrderPage : public ::testing::Test {
 protected:
  void SetUp() override {
    w.cartOf(100);
    w.open();
  }
  QWidget* openPage() {
    w.click("mobile_pay_order_details");
    w.step(300ms);
    return w.find<QWidget>("mobile_pay_order_page");
  }
  // Looks only inside the open order page, so a widget of the same name elsewhere in the window
  // can't be taken for it. Gives null while the page is closed, which tap() reports as a failure.
  template <class W = QWidget>
  W* inPage(const QString& name) {
    QWidget* page = w.find<QWidget>("mobile_pay_order_page");
    return page ? page->findChild<W*>(name) : nullptr;
  }
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    w.harness.click(widget);
    w.step(400ms);
  }
  PaySheetWorld w{QSize(390, 844)};
};

TEST_F(PayOrderPage, ListsTheCommittedTendersAndTheEntryWithRemoveOnlyOnTheCommitted) {
  // Choosing another channel commits the amount typed before it: 30 and 20 are committed, 10 is
  // still the entry, and 100 - 60 leaves 40.
  w.keypadDigits("30");
  w.select("transfer");
  w.keypadDigits("20");
  w.select("cash");
  w.keypadDigits("10");
  ASSERT_NE(openPage(), nullptr);
  EXPECT_NE(inPage("pay_remove_tender_0"), nullptr);
  EXPECT_NE(inPage("pay_remove_tender_1"), nullptr);
  EXPECT_EQ(inPage("pay_remove_tender_2"), nullptr);
  EXPECT_EQ(inPage<QLabel>("pay_summary_rest")->text(), "40");
  w.harness.savePng("pay_sheet_order_page");

  tap(inPage("pay_remove_tender_0"));
  EXPECT_EQ(w.find<QWidget>("mobile_pay_order_page"), nullptr);
  EXPECT_EQ(w.sheet->view().committedCount, 1);
  // Only the 20 is still committed, so the entry becomes the 80 that remains.
  EXPECT_EQ(w.sheet->input(), "80");
}

TEST_F(PayOrderPage, OneSatangAboveTheBillIsChange) {
  w.keypadDigits("100.01");
  ASSERT_NE(openPage(), nullptr);
  EXPECT_EQ(inPage<PayOrderSidebar>("pay_order_sidebar")->statusText(), "เงินทอน 0.01");
}

TEST_F(PayOrderPage, RemovingTheDiscountClosesThePageFirst) {
  w.cart().setCartDiscount(10);
  w.step(500ms);
  ASSERT_NE(openPage(), nullptr);
  tap(inPage("pay_clear_discount"));
  EXPECT_EQ(w.find<QWidget>("mobile_pay_order_page"), nullptr);
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 0);
  EXPECT_EQ(w.state().couponCode, std::nullopt);
}

TEST_F(PayOrderPage, EditingTheCouponOpensItsDialogOverThePaySheet) {
  ASSERT_NE(openPage(), nullptr);
  tap(inPage("pay_coupon_row"));
  EXPECT_EQ(w.find<QWidget>("mobile_pay_order_page"), nullptr);
  EXPECT_NE(w.find<QWidget>("pay_coupon_dialog"), nullptr);
}

}  // namespace
}  // namespace tamberlo
