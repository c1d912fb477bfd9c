/*
 * Checks the two snapshots the calculator gives the customer display: one built from its state
 * while it is open, one built from the cart when it closes. Both take the shop's name from the
 * settings. The first carries the number, the pending expression and no lines; the second is idle
 * for an empty cart and otherwise shows the cart. Both functions are called directly on state
 * built by hand, so no window is needed.
 */
#include "features/till/tools/till_calculator_display.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

ShopSettings shop() {
  ShopSettings settings;
  settings.shopName = "ร้านป้าแดง";
  return settings;
}

// Starts from a fresh state each time, so a case depends on nothing but the keys its lambda
// presses.
TillCalculatorState pressed(const std::function<void(TillCalculatorState&)>& keys) {
  TillCalculatorState state;
  keys(state);
  return state;
}

TEST(TillCalculatorDisplayTest, TheCustomerSeesTheNumberAndThePendingExpression) {
  const auto pending = tillCalculatorSnapshot(pressed([](TillCalculatorState& s) {
                                                s.digit('1');
                                                s.digit('2');
                                                s.setOp("+");
                                                s.digit('3');
                                              }),
                                              shop());
  EXPECT_EQ(pending.mode, CustomerDisplayMode::calculator);
  EXPECT_TRUE(pending.lines.empty());
  // The number shown is the operand being typed, 3, not the 12 held back or the sum 15.
  EXPECT_DOUBLE_EQ(pending.totalHint, 3);
  EXPECT_EQ(pending.netTotal, 3.0);
  EXPECT_EQ(pending.message, "12 +");
  EXPECT_EQ(pending.shopName, "ร้านป้าแดง");

  // A display of "-" is 0 to the customer, and no expression is no message.
  const auto minus = tillCalculatorSnapshot(pressed([](TillCalculatorState& s) {
                                              s.digit('4');
                                              s.toggleSign();
                                              // The display goes 4, -4, -: backspace takes the
                                              // digit and leaves the sign.
                                              s.backspace();
                                            }),
                                            shop());
  EXPECT_DOUBLE_EQ(minus.totalHint, 0);
  EXPECT_EQ(minus.message, std::nullopt);
}

TEST(TillCalculatorDisplayTest, ClosingShowsIdleForAnEmptyCart) {
  const auto idle = tillCalculatorRestoreSnapshot(CartState::initial(), shop());
  EXPECT_EQ(idle.mode, CustomerDisplayMode::idle);
  EXPECT_TRUE(idle.lines.empty());
  EXPECT_DOUBLE_EQ(idle.totalHint, 0);
  EXPECT_EQ(idle.shopName, "ร้านป้าแดง");
  EXPECT_EQ(idle.message, std::nullopt);
}

TEST(TillCalculatorDisplayTest, ClosingShowsTheCartAtItsDisplayTotal) {
  // Two at 50 make the 100 in `subtotalHint`; less the 150 discount that would be -50, while
  // `coalescedTotal` gives the 80 expected below.
  CartLine line{.lineId = "l1", .productId = "p_rice", .name = "ข้าวสาร", .unitPrice = 50, .qty = 2};
  // A promotion took 20 off the 100 of lines; a bill discount larger than
  // the lines would have gone below 0 as subtotal less discount.
  const CartState cart = CartState::initial().copyWith({.lines = std::vector<CartLine>{line},
                                                        .memberId = "m_1",
                                                        .memberName = "สมศรี",
                                                        .cartDiscount = 150,
                                                        .subtotalHint = 100,
                                                        .coalescedTotal = 80,
                                                        .totalsDirty = false});
  const auto shown = tillCalculatorRestoreSnapshot(cart, shop());
  EXPECT_EQ(shown.mode, CustomerDisplayMode::cart);
  ASSERT_EQ(shown.lines.size(), 1u);
  EXPECT_EQ(shown.lines[0], CustomerDisplayLine::fromCart(line));
  EXPECT_DOUBLE_EQ(shown.totalHint, 80);
  EXPECT_EQ(shown.netTotal, 80.0);
  // The cart names a member, but the snapshot for the customer leaves the name out.
  EXPECT_EQ(shown.memberName, std::nullopt);
}

}  // namespace
}  // namespace tamberlo
