/*
 * Covers the figures a cart derives from its lines and stored totals, and how carts are copied and
 * compared. Counts and service totals are worked out from the lines, whereas the displayed total
 * comes from stored numbers chosen by the dirty flag. copyWith treats an absent value as "keep",
 * which is why clearing a member or coupon has flags of its own. Equality leaves out some of the
 * pricing details.
 */
#include "domain/models/sale/cart_state.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The lineId is derived from the productId, so two calls with the same arguments give equal lines.
CartLine line(const char* productId, double unitPrice, double qty, double discount = 0) {
  return {.lineId = std::string("l_") + productId,
          .productId = productId,
          .unitPrice = unitPrice,
          .qty = qty,
          .discount = discount};
}

TEST(CartStateTest, InitialCartIsEmpty) {
  const CartState& cart = CartState::initial();
  // The address is compared, not the content: initial() must return the same object on each call.
  EXPECT_EQ(&cart, &CartState::initial());
  EXPECT_TRUE(cart.isEmpty());
  EXPECT_EQ(cart.memberId, std::nullopt);
  EXPECT_EQ(cart.couponCode, std::nullopt);
  EXPECT_EQ(cart.displayTotal(), 0);
  EXPECT_FALSE(cart.totalsDirty);
}

TEST(CartStateTest, ItemCountRoundsEachLineHalvesAwayFromZero) {
  struct Case {
    std::vector<double> qtys;
    int64_t expected;
  };
  // Rounding is done per line before adding: 1.5 and 2.5 become 2 + 3 = 5, though their sum is 4.
  // Halves move away from zero, so -2.5 counts as -3, and two lines of 0.5 count as 2.
  const Case cases[] = {{{0.35}, 0}, {{1.5, 2.5}, 5}, {{0.4}, 0}, {{-2.5}, -3}, {{0.5, 0.5}, 2}, {{3}, 3}};
  for (const auto& c : cases) {
    CartState cart;
    for (double qty : c.qtys) cart.lines.push_back(line("p", 1, qty));
    EXPECT_EQ(cart.itemCount(), c.expected) << c.qtys.front();
    // A cart whose count rounds to 0, such as one line of 0.35, is still not empty; isEmpty() must
    // not rely on itemCount().
    EXPECT_FALSE(cart.isEmpty());
  }
}

TEST(CartStateTest, DisplayTotalFollowsTheDirtyFlag) {
  struct Case {
    bool dirty;
    double hint;
    double cartDiscount;
    double coalesced;
    double expected;
  };
  // While dirty, the total is the hint less the cart discount, never below zero: 100 - 30 = 70,
  // but 100 - 130 gives 0. Once clean, the stored 55 is shown as it is, and neither hint nor
  // discount is applied.
  const Case cases[] = {
      {true, 100, 30, 55, 70},
      {true, 100, 130, 55, 0},
      {false, 100, 130, 55, 55},
      {false, 999, 0, 55, 55},
  };
  for (const auto& c : cases) {
    CartState cart{
        .cartDiscount = c.cartDiscount, .subtotalHint = c.hint, .coalescedTotal = c.coalesced, .totalsDirty = c.dirty};
    EXPECT_EQ(cart.displayTotal(), c.expected);
  }
}

TEST(CartStateTest, ServiceTotalsSplitByLineKind) {
  struct Case {
    const char* name;
    std::vector<CartLine> lines;
    double goods;
    double services;
    bool hasService;
    bool serviceOnly;
  };
  // The two flags follow amounts, not the mere presence of lines. A service line worth 0 does not
  // count as a service, and goods discounted to 10 - 10 = 0 still leave a service-only cart. Fees
  // count as services (500 + 15 = 515), while "_delivery" counts as goods (40 + 30 = 70).
  const Case cases[] = {
      {"ZeroServiceLine", {line("svc_topup", 0, 1)}, 0, 0, false, false},
      {"ServiceWithFee", {line("svc_transfer", 500, 1), line("svc_fee_transfer", 15, 1)}, 0, 515, true, true},
      {"ServiceAndGoods", {line("svc_transfer", 500, 1), line("p_1", 20, 2, 5)}, 35, 500, true, false},
      {"GoodsOnly", {line("p_1", 20, 2), line("_delivery", 30, 1)}, 70, 0, false, false},
      {"DiscountedGoodsToZero", {line("p_1", 10, 1, 10), line("svc_bill", 100, 1)}, 0, 100, true, true},
      {"Empty", {}, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    CartState cart{.lines = c.lines};
    EXPECT_DOUBLE_EQ(cart.goodsSubtotal(), c.goods) << c.name;
    EXPECT_DOUBLE_EQ(cart.shopServiceTotal(), c.services) << c.name;
    EXPECT_EQ(cart.hasShopService(), c.hasService) << c.name;
    EXPECT_EQ(cart.isServiceOnly(), c.serviceOnly) << c.name;
  }
}

TEST(CartStateCopyWithTest, ClearFlagsWinOverGivenValues) {
  CartState cart{
      .memberId = "m_1", .memberPhone = "0812345678", .memberName = "ก", .memberPoints = 10, .couponCode = "C1"};
  // clearMember empties all four member fields, even those given a new value in the same call, and
  // leaves the coupon alone.
  CartState noMember = cart.copyWith({.memberId = "m_2", .memberPoints = 3, .clearMember = true});
  EXPECT_EQ(noMember.memberId, std::nullopt);
  EXPECT_EQ(noMember.memberPhone, std::nullopt);
  EXPECT_EQ(noMember.memberName, std::nullopt);
  EXPECT_EQ(noMember.memberPoints, std::nullopt);
  EXPECT_EQ(noMember.couponCode, "C1");

  CartState noCoupon = cart.copyWith({.couponCode = "C2", .clearCoupon = true});
  EXPECT_EQ(noCoupon.couponCode, std::nullopt);
  EXPECT_EQ(noCoupon.memberId, "m_1");

  // Passing nullopt means "not given", so the member stays. Removing it takes clearMember.
  CartState kept = cart.copyWith({.memberId = std::nullopt, .cartDiscount = 5, .totalsDirty = true});
  EXPECT_EQ(kept.memberId, "m_1");
  EXPECT_EQ(kept.cartDiscount, 5);
  EXPECT_TRUE(kept.totalsDirty);
}

TEST(CartStateEqualityTest, RepricingDetailsTakeNoPart) {
  CartState base{.lines = {line("p_1", 10, 1)}, .memberId = "m_1", .coalescedTotal = 10};
  // The subtotal, discount and VAT details are ignored by equality and by the hash, so carts that
  // differ only in these count as the same.
  CartState other = base.copyWith({.coalescedSubtotal = 99, .coalescedDiscount = 9, .vatAmount = 0.7});
  EXPECT_EQ(other, base);
  EXPECT_EQ(other.hash(), base.hash());

  EXPECT_NE(base.copyWith({.coalescedTotal = 11}), base);
  EXPECT_NE(base.copyWith({.memberPoints = 1}), base);
  // Lines are compared by content, so a changed quantity on the same product makes the carts
  // differ.
  EXPECT_NE(base.copyWith({.lines = std::vector<CartLine>{line("p_1", 10, 2)}}), base);
  EXPECT_NE(base.copyWith({.totalsDirty = true}), base);
}

}  // namespace
}  // namespace tamberlo
