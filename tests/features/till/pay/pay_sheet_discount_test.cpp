/*
 * Drives the discount and coupon dialogs of the pay sheet on a bill of 120 and checks what reaches
 * the cart. Text typed into the discount field counts only once it is saved. Coupon requests stay
 * pending until the test answers them, first the validation and then the lookup, with a step after
 * each answer so that the sheet can act on it. A redeemed coupon and a typed discount share the
 * cart's discount amount, so the two dialogs affect each other.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tests/features/till/pay_sheet_world.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;

class PaySheetDiscount : public ::testing::Test {
 protected:
  void SetUp() override {
    w.cartOf(120);
    w.open();
    // Past the page's first frame, which takes the focus for its keys.
    w.step(400ms);
  }
  QLineEdit* openDiscount() {
    w.click("pay_discount_row");
    w.step(300ms);
    auto* field = w.find<QLineEdit>("pay_discount_field");
    // Throws because gtest's ASSERT macros can't be used in a function that returns a value. The
    // exception ends the test before a null field is used.
    if (!field) throw std::logic_error("no discount dialog");
    return field;
  }
  void type(QLineEdit* field, const QString& text) {
    QTest::keyClicks(field, text);
    w.step(0ms);
  }
  void save() {
    w.click("pay_discount_save");
    w.step(400ms);
  }
  // Redeems a coupon worth 50 through the coupon dialog.
  void redeemFifty() {
    w.click("pay_coupon_row");
    w.step(300ms);
    type(w.find<QLineEdit>("pay_coupon_field"), "981234567890");
    w.click("pay_coupon_apply");
    w.step(400ms);
    ASSERT_EQ(w.coupons.pendingValidations.size(), 1u);
    // An empty answer means there is no objection to the code, and the sheet goes on to look the
    // coupon up. A string here would be the refusal shown to the cashier.
    w.coupons.pendingValidations.front().setValue(std::nullopt);
    w.step(0ms);
    ASSERT_EQ(w.coupons.pendingLookups.size(), 1u);
    IssuedCoupon coupon;
    coupon.code = "981234567890";
    coupon.storeId = testing::TillCartWorld::kShop;
    coupon.discountAmount = 50;
    w.coupons.pendingLookups.front().setValue(coupon);
    w.step(0ms);
  }
  QString notice() {
    PosNoticeCard* card = w.harness.notices().currentCard();
    // With no notice on screen this gives an empty text, so a comparison fails instead of reading
    // through null.
    return card ? card->content()->text() : QString();
  }
  PaySheetWorld w;
};

TEST_F(PaySheetDiscount, PerCentAbove100CountsAs100) {
  QLineEdit* field = openDiscount();
  w.click("pay_discount_mode_percent");
  // 150 % is treated as 100 %, so the hint and the saved discount are both the full 120, not 180.
  type(field, "150");
  EXPECT_EQ(w.find<QLabel>("pay_discount_hint")->text(), "≈ 120 บาท (จากยอด 120)");
  w.harness.savePng("pay_sheet_discount_dialog");
  save();
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 120);
}

TEST_F(PaySheetDiscount, ATextThatDoesNotReadSavesZero) {
  QLineEdit* field = openDiscount();
  EXPECT_TRUE(field->hasFocus());
  type(field, "1.2.3");
  // The field keeps what was typed; only the value read from it is 0.
  EXPECT_EQ(field->text(), "1.2.3");
  save();
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 0);
}

TEST_F(PaySheetDiscount, SwitchingModesConvertsTheField) {
  QLineEdit* field = openDiscount();
  type(field, "30");
  w.click("pay_discount_mode_percent");
  // 30 of 120 is 25 %, and 25 % of 120 leads back to 30, so the round trip loses nothing.
  EXPECT_EQ(field->text(), "25");
  w.click("pay_discount_mode_baht");
  EXPECT_EQ(field->text(), "30");
  save();
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 30);
}

TEST_F(PaySheetDiscount, TheFieldKeepsTheKeysAfterAModeIsChosen) {
  QLineEdit* field = openDiscount();
  w.click("pay_discount_mode_percent");
  EXPECT_TRUE(field->hasFocus());
  w.click("pay_discount_mode_baht");
  EXPECT_TRUE(field->hasFocus());
  // Typed at whatever has the focus, as a keyboard does.
  w.key(Qt::Key_7, Qt::NoModifier, "7");
  // The field was empty through both switches, so the key alone makes up its text.
  EXPECT_EQ(field->text(), "7");
  save();
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 7);
}

TEST_F(PaySheetDiscount, TappingOutsideChangesNothing) {
  QLineEdit* field = openDiscount();
  type(field, "30");
  // A point near the corner of the top route's container lies beside the dialog. The click closes
  // it, and the 30 typed there is dropped.
  QTest::mouseClick(w.harness.navigator().top()->container(), Qt::LeftButton, {}, QPoint(3, 3));
  w.step(400ms);
  EXPECT_EQ(w.find<QLineEdit>("pay_discount_field"), nullptr);
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 0);
}

TEST_F(PaySheetDiscount, AnAcceptedCouponIsNamedAndSavingAnEmptyDiscountRemovesIt) {
  redeemFifty();
  EXPECT_EQ(notice(), "ใช้คูปอง 981234567890 ลด 50 บาท");
  EXPECT_EQ(w.state().couponCode, std::optional<std::string>("981234567890"));
  w.harness.savePng("pay_sheet_coupon_applied");

  QLineEdit* field = openDiscount();
  // The coupon's 50 appears as an ordinary discount. Saving the field empty therefore has to drop
  // the code along with the amount, or the cart would name a coupon that takes nothing off.
  EXPECT_EQ(field->text(), "50");
  field->clear();
  save();
  EXPECT_DOUBLE_EQ(w.state().cartDiscount, 0);
  EXPECT_EQ(w.state().couponCode, std::nullopt);
}

TEST_F(PaySheetDiscount, ACouponRefusalIsShownUnchanged) {
  w.click("pay_coupon_row");
  w.step(300ms);
  w.harness.savePng("pay_sheet_coupon_dialog");
  EXPECT_TRUE(w.find<QLineEdit>("pay_coupon_field")->hasFocus());
  type(w.find<QLineEdit>("pay_coupon_field"), "981234567890");
  w.click("pay_coupon_apply");
  w.step(400ms);
  w.coupons.pendingValidations.front().setValue(std::string("คูปองนี้ถูกใช้ไปแล้ว"));
  w.step(0ms);
  EXPECT_EQ(notice(), "คูปองนี้ถูกใช้ไปแล้ว");
  EXPECT_EQ(w.state().couponCode, std::nullopt);
}

// Stands outside the fixture because that one opens with a bill of 120. No percentage of 0 can
// stand for 20 baht, so the field is emptied and the hint is hidden.
TEST(PaySheetDiscountBase, ABaseOfZeroEmptiesTheFieldOnSwitching) {
  PaySheetWorld w;
  w.cartOf(0);
  w.open();
  w.click("pay_discount_row");
  w.step(300ms);
  auto* field = w.find<QLineEdit>("pay_discount_field");
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, "20");
  w.click("pay_discount_mode_percent");
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(w.find<QLabel>("pay_discount_hint")->isVisible());
}

}  // namespace
}  // namespace tamberlo
