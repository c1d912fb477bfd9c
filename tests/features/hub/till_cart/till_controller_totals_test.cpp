/*
 * Checks when and how the till cart turns its lines into totals. A listener notes the loop time of
 * each published cart whose totals are not dirty, and the tests compare those times and the
 * amounts. A scan leaves the totals dirty until a delayed job or prepareForPayment prices them.
 * The loop moves only when a test advances it, so the order of scans, advances and calls decides
 * what has been priced.
 */
#include "features/hub/till_cart/till_controller.hpp"

#include <gtest/gtest.h>

#include "tests/features/till/till_cart_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::productOf;
using testing::serviceLine;

constexpr double kTotalsTolerance = 1e-9;

class TillTotalsTest : public ::testing::Test, protected testing::TillCartWorld {
 protected:
  TillTotalsTest() {
    Product cola = productOf("p_cola", 20, {"8851"});
    cola.wholesaleTiers = {{.minQty = 1, .price = 18}, {.minQty = 3, .price = 15}};
    Product rice = productOf("p_rice", 100, {"8853"});
    rice.hasVat = true;
    stock({cola, rice});
    repricings = cart().listen([this](const CartState& cart) {
      if (!cart.totalsDirty) priced.push_back(world.loop.now());
    });
  }
  // Changes only the three VAT fields, so the shop's other settings keep their values. With
  // inclusive false, a price of 100 has 7 of VAT on top; with true it holds 100 * 0.07 / 1.07,
  // about 6.54.
  void vatSettings(bool inclusive) {
    ShopSettings settings = hub.shopSettingsProvider.value();
    settings.vatEnabled = true;
    settings.vatRate = 0.07;
    settings.pricesIncludeVat = inclusive;
    hub.shopSettingsProvider.set(settings);
  }
  void addRule(Promotion rule) {
    rule.storeId = kShop;
    world.settle(hub.promotionStoreProvider().upsert(rule));
  }

  // When the cart's totals were written, on the loop's clock.
  std::vector<milliseconds> priced;
  // Declared after priced, so it is destroyed before the vector its callback writes to.
  Subscription repricings;
};

TEST_F(TillTotalsTest, ABurstOfScansIsPricedOnceWhenTheTillIsNoLongerBusy) {
  cart().applyWholesaleMode(true);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) world.loop.advance(100ms);
    cart().scanOrAdd("8851");
  }
  const milliseconds lastScan = world.loop.now();
  EXPECT_TRUE(priced.empty()) << "nothing is priced on the scan path";
  world.loop.advance(449ms);
  EXPECT_TRUE(priced.empty()) << "within the busy mark of the last scan";
  world.loop.advance(3s);
  ASSERT_EQ(priced.size(), 1u);
  EXPECT_GE(priced[0], lastScan + 450ms);
  ASSERT_EQ(state().lines.size(), 1u);
  EXPECT_DOUBLE_EQ(state().lines[0].qty, 3);
  // Three pieces reach the second wholesale tier, so the total is 3 * 15 = 45; the first tier
  // would give 54.
  EXPECT_NEAR(state().coalescedTotal, 45, kTotalsTolerance);
  EXPECT_NEAR(state().coalescedSubtotal, 45, kTotalsTolerance);
  EXPECT_FALSE(state().totalsDirty);
}

TEST_F(TillTotalsTest, TheJobWaitsWhileThePaySheetIsOpen) {
  cart().scanOrAdd("8851");
  cart().setPaymentOpen(true);
  // Five seconds is far beyond the 450 ms wait, so only the open pay sheet can be holding the job
  // back.
  world.loop.advance(5s);
  EXPECT_TRUE(priced.empty());
  EXPECT_TRUE(state().totalsDirty);
  cart().setPaymentOpen(false);
  world.loop.advance(100ms);
  EXPECT_EQ(priced.size(), 1u);
}

TEST_F(TillTotalsTest, PrepareForPaymentPricesAtOnceAndLeavesTheDisplayAlone) {
  vatSettings(false);
  cart().scanOrAdd("8853");
  const CustomerDisplaySnapshot shown = display().current();
  cart().prepareForPayment();
  // Comparing the whole vector proves one pricing, made without the clock moving.
  EXPECT_EQ(priced, std::vector<milliseconds>{world.loop.now()});
  EXPECT_FALSE(state().totalsDirty);
  EXPECT_NEAR(state().coalescedTotal, 100, kTotalsTolerance) << "the pre-VAT amount";
  EXPECT_NEAR(state().vatAmount, 7, kTotalsTolerance);
  EXPECT_EQ(display().current(), shown);
  world.loop.advance(3s);
  EXPECT_EQ(priced.size(), 1u) << "the debounce was called off";
}

TEST_F(TillTotalsTest, PromotionsAndTheBillDiscountMakeTheDiscountAndTheGiftNotes) {
  vatSettings(true);
  addRule(Promotion{.id = "r_pct", .type = PromoType::percentOff, .name = "ลด 10%", .percentOff = 10});
  addRule(Promotion{.id = "r_gift", .type = PromoType::billSpendGift, .name = "ครบรับแก้ว", .minBillAmount = 50});
  cart().scanOrAdd("8853");
  cart().addServiceLines({serviceLine("svc_fee_topup", 10, 0.65)});
  cart().setCartDiscount(5);
  cart().prepareForPayment();
  EXPECT_NEAR(state().coalescedSubtotal, 110, kTotalsTolerance);
  // The 10% applies to the rice alone: 10 of 100. The service line's 10 earns no promotion, and
  // the bill discount of 5 makes 15.
  EXPECT_NEAR(state().coalescedDiscount, 15, kTotalsTolerance) << "promotions on the goods alone, plus the bill's";
  EXPECT_NEAR(state().coalescedTotal, 95, kTotalsTolerance);
  // The whole discount comes off the goods, leaving 100 - 15 = 85 with VAT inside, about 5.56. The
  // service fee keeps its own 0.65.
  EXPECT_NEAR(state().vatAmount, 0.65 + 85 * 0.07 / 1.07, kTotalsTolerance);
  ASSERT_EQ(hub.promoGiftHintsProvider.value().size(), 1u);

  cart().setCartDiscount(1000);
  cart().prepareForPayment();
  EXPECT_DOUBLE_EQ(state().coalescedTotal, 0) << "never below 0";
  EXPECT_NEAR(state().vatAmount, 0.65, kTotalsTolerance);
  cart().clearCart();
  EXPECT_TRUE(hub.promoGiftHintsProvider.value().empty());
}

TEST_F(TillTotalsTest, AJobQueuedBeforeAClearPricesTheEmptyCart) {
  cart().scanOrAdd("8853");
  // 400 ms is short of the 450 ms wait, so the scan's job is still pending when the cart is
  // cleared.
  world.loop.advance(400ms);
  cart().clearCart({.playSound = false, .withGrace = false});
  world.loop.advance(1s);
  EXPECT_EQ(priced.size(), 2u) << "the clear, then the job";
  EXPECT_DOUBLE_EQ(state().coalescedTotal, 0);
}

}  // namespace
}  // namespace tamberlo
