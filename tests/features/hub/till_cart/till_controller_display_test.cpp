/*
 * Checks what the customer display shows as the till's cart changes. The fixture stocks two
 * products, records each snapshot the display publishes and drives the cart through the till
 * controller. Some cart pushes are seen at once and carry the lines; others follow when the loop's
 * clock moves on and carry the computed totals. The mode the display is in decides whether an
 * ordinary cart push gets through, and tests set it directly to play a payment or a thank-you.
 */
#include "features/hub/till_cart/till_controller.hpp"

#include <gtest/gtest.h>

#include "tests/features/till/till_cart_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::productOf;
using testing::serviceLine;
using Mode = CustomerDisplayMode;

constexpr double kDisplayTolerance = 1e-9;

class TillDisplayTest : public ::testing::Test, protected testing::TillCartWorld {
 protected:
  // The cola sells at its promo price of 17 instead of 20, so a total tells which price was used.
  // Listening starts after stocking.
  TillDisplayTest() {
    Product cola = productOf("p_cola", 20, {"8851"});
    cola.enablePromo = true;
    cola.promoPrice = 17;
    stock({cola, productOf("p_water", 7, {"8852"})});
    watch = display().snapshots().listen([this](const CustomerDisplaySnapshot& s) { shown.push_back(s); });
  }
  void showOnDisplay(Mode mode) { display().pushLean(CustomerDisplaySnapshot{.mode = mode}); }

  std::vector<CustomerDisplaySnapshot> shown;
  // Declared after the list it fills, so it is destroyed first and its listener cannot outlive
  // that list.
  Subscription watch;
};

TEST_F(TillDisplayTest, TheLeanCartShowsEveryLineTheMemberAndTheShop) {
  Member member;
  member.id = "m_1";
  member.phone = "0811111111";
  member.points = 120;
  // The cart is given just the id and phone below, so the 120 points can come from this list
  // alone.
  hub.membersProvider.set({member});
  cart().scanOrAdd("8851");
  cart().scanOrAdd("8852");
  cart().setMember({.id = "m_1", .phone = "0811111111"});

  const CustomerDisplaySnapshot& s = display().current();
  EXPECT_EQ(s.mode, Mode::cart);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0], (CustomerDisplayLine{.name = "p_cola", .qty = 1, .listPrice = 20, .promoPrice = 17}));
  // 17 for the cola at its promo price plus 7 for the water.
  EXPECT_NEAR(s.totalHint, 24, kDisplayTolerance);
  EXPECT_EQ(s.shopName, std::optional<std::string>("ร้านป้าแดง")) << "the real name over the placeholder";
  EXPECT_EQ(s.memberPhone, std::optional<std::string>("0811111111"));
  EXPECT_EQ(s.memberPoints, std::optional<int64_t>(120)) << "looked up by the member id";
  EXPECT_NEAR(s.netTotal.value_or(-1), 24, kDisplayTolerance);
}

TEST_F(TillDisplayTest, TheCoalescedCartFollowsOnlyWhileTheDisplayShowsTheCart) {
  cart().scanOrAdd("8851");
  cart().setCartDiscount(2);
  // Moves the clock far enough for the delayed totals: 17 less the cart discount of 2 is 15.
  world.loop.advance(2s);
  EXPECT_EQ(display().current().promoTotal, std::optional<double>(15));
  EXPECT_NEAR(display().current().totalHint, 15, kDisplayTolerance);

  showOnDisplay(Mode::paymentQr);
  const std::string line = state().lines[0].lineId;
  cart().setQty(line, 2);
  world.loop.advance(2s);
  // Shows that the totals were recomputed, so the QR staying up is a decision of the display push
  // and not a timer that has yet to run.
  EXPECT_FALSE(state().totalsDirty);
  EXPECT_EQ(display().current().mode, Mode::paymentQr) << "neither the lean nor the coalesced cart";
  cart().addServiceLines({serviceLine("svc_topup", 50)});
  EXPECT_EQ(display().current().mode, Mode::cart) << "forced";
  EXPECT_EQ(display().current().lines.size(), 2u);
}

TEST_F(TillDisplayTest, AfterTheThankYouOnlyAnIdlePushReopensTheDisplay) {
  showOnDisplay(Mode::thankYou);
  // The scan does change the cart, but the thank-you stays up until clearing the cart pushes the
  // idle screen; the next scan then shows normally.
  cart().scanOrAdd("8851");
  EXPECT_EQ(display().current().mode, Mode::thankYou);
  cart().clearCart({.playSound = false, .withGrace = false});
  EXPECT_EQ(display().current().mode, Mode::idle);
  EXPECT_EQ(display().current().shopName, std::optional<std::string>("ร้านป้าแดง"));
  cart().scanOrAdd("8852");
  EXPECT_EQ(display().current().mode, Mode::cart);
}

TEST_F(TillDisplayTest, AServiceFeeShowsItsOwnVatWithTheBillDiscountAlone) {
  ShopSettings settings = hub.shopSettingsProvider.value();
  settings.vatEnabled = true;
  settings.pricesIncludeVat = true;
  hub.shopSettingsProvider.set(settings);
  Product rice = productOf("p_rice", 107);
  rice.hasVat = true;
  cart().addProduct(rice);
  cart().addServiceLines({serviceLine("svc_transfer", 500), serviceLine("svc_fee_transfer", 15, 0.98)});
  const CustomerDisplaySnapshot& s = display().current();
  // The rice at 107 includes 7 of VAT (100 + 7), and the fee brings its own 0.98. The transferred
  // 500 adds none.
  EXPECT_NEAR(s.vatAmount.value_or(-1), 0.98 + 7, kDisplayTolerance);
  // 107 + 500 + 15 = 622; the VAT is not added on top.
  EXPECT_NEAR(s.netTotal.value_or(-1), 622, kDisplayTolerance) << "the total as it is, VAT inside";
}

TEST_F(TillDisplayTest, SigningOutShowsTheBrandedThenTheBareIdleScreen) {
  cart().scanOrAdd("8851");
  // Drops the snapshots from the scan, so the exact count of two below covers the clear and the
  // sign-out alone.
  shown.clear();
  cart().clearCart({.playSound = false, .withGrace = false});
  hub.sessionProvider.set(std::nullopt);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].mode, Mode::idle);
  EXPECT_TRUE(shown[0].shopName.has_value());
  // A default snapshot carries no shop name, so nothing of the shop stays on screen once the
  // session is gone.
  EXPECT_EQ(shown[1], CustomerDisplaySnapshot{});
}

}  // namespace
}  // namespace tamberlo
