/*
 * Checks how a cart is parked as a held bill and brought back. Each bill is built from one sample
 * member cart, so the tests vary just the bill id and the shop. The notifier keeps the bills of
 * several shops in one list; listing, counting and taking go through a shop id, while all() shows
 * what is still parked for anyone.
 */
#include "features/hub/held_bills.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

constexpr const char* kShop = "0812223333";

CartState memberCart() {
  CartLine line;
  line.lineId = "l1";
  line.productId = "p_rice";
  line.name = "ข้าวสาร";
  line.unitPrice = 50;
  line.qty = 2;
  return CartState::initial().copyWith({.lines = std::vector<CartLine>{line},
                                        .memberId = "m_1",
                                        .memberPhone = "0891234567",
                                        .memberName = "สมศรี",
                                        .memberPoints = 12,
                                        .cartDiscount = 5,
                                        .couponCode = "98123",
                                        .subtotalHint = 100,
                                        .totalsDirty = true});
}

HeldBill billOf(const std::string& id, const std::string& storeId) {
  // The totals restate the cart's own figures: 2 × 50 = 100, less the cart discount of 5, is 95.
  return heldBillOf(memberCart(), HeldCartTotals{100, 5, 95, 0}, storeId, DateTime::local(2026, 3, 2, 9, 0, 0), id);
}

TEST(HeldBillsTest, ARecalledBillBringsBackMemberCouponAndDiscountAtItsHeldTotal) {
  const HeldBill bill = billOf("b1", kShop);
  // The source cart was dirty, the held one is not, and recalling sets the flag again while the
  // displayed total stays 95.
  EXPECT_FALSE(bill.cart.totalsDirty);
  EXPECT_DOUBLE_EQ(bill.cart.displayTotal(), 95);
  const CartState cart = recalledCart(bill);
  EXPECT_TRUE(cart.totalsDirty);
  EXPECT_EQ(cart.memberId, "m_1");
  EXPECT_EQ(cart.memberPoints, 12);
  EXPECT_EQ(cart.couponCode, "98123");
  EXPECT_DOUBLE_EQ(cart.cartDiscount, 5);
  EXPECT_EQ(cart.lines, memberCart().lines);
  EXPECT_DOUBLE_EQ(cart.displayTotal(), 95);
}

TEST(HeldBillsTest, ListsNewestFirstAndTakesOnlyKnownIds) {
  HeldBillsNotifier bills;
  bills.add(billOf("b1", kShop));
  bills.add(billOf("b2", kShop));
  ASSERT_EQ(bills.forStore(kShop).size(), 2u);
  EXPECT_EQ(bills.forStore(kShop)[0].id, "b2");
  // A miss must remove nothing, which the unchanged count of 2 shows; a hit returns the bill and
  // drops it from the list.
  EXPECT_FALSE(bills.take(kShop, "nope"));
  EXPECT_EQ(bills.all().size(), 2u);
  EXPECT_EQ(bills.take(kShop, "b1")->id, "b1");
  EXPECT_EQ(bills.all().size(), 1u);
}

TEST(HeldBillsTest, AnotherShopsBillIsNeitherListedNorRestored) {
  HeldBillsNotifier bills;
  // The same shop as kShop in another spelling: without the spaces and with +66 read as a leading
  // 0 it is 0812223333.
  bills.add(billOf("mine", "+66 81 222 3333"));
  bills.add(billOf("theirs", "0899999999"));
  EXPECT_EQ(bills.countFor(kShop), 1u);
  EXPECT_EQ(bills.forStore(kShop)[0].id, "mine");
  EXPECT_FALSE(bills.take(kShop, "theirs"));
  EXPECT_EQ(bills.all().size(), 2u);  // still parked for its own shop
  EXPECT_EQ(bills.take("0899999999", "theirs")->id, "theirs");
  EXPECT_EQ(bills.countFor(""), 0u);
}

TEST(HeldBillsTest, ClearExpiredDemoDropsOnlyEarlierDemoShops) {
  // A demo shop id here is ten digits followed by the day, so the two ids differ in their last
  // digit alone.
  const std::string today = "081234567820260302";
  const std::string yesterday = "081234567820260301";
  HeldBillsNotifier bills;
  bills.add(billOf("real", kShop));
  bills.add(billOf("today", today));
  bills.add(billOf("yesterday", yesterday));
  const auto kept = bills.clearExpiredDemo(today);
  // The bill added last comes first, and the ordinary shop's bill survives although its id carries
  // no day.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "today");
  EXPECT_EQ(kept[1].id, "real");
}

}  // namespace
}  // namespace tamberlo
