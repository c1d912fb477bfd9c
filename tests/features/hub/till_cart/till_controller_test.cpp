/*
 * Drives the till's cart controller through scans, quantity changes, member and coupon handling,
 * clearing, and holding and recalling a bill. Each test gets a fresh fixture with a small stocked
 * catalogue, acts through cart(), then compares the cart state, the hub's providers, the customer
 * display and the sounds played. takeSounds() hands over the sounds since its previous call, so
 * tests call it after their setup to keep setup sounds out of later expectations. Coupon replies
 * are asynchronous: a test fulfils the pending validation first, runs the loop, and then fulfils
 * the lookup which that validation starts.
 */
#include "features/hub/till_cart/till_controller.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/features/till/till_cart_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::productOf;
using testing::serviceLine;
using E = PosSoundEvent;
using Events = std::vector<PosSoundEvent>;
using Ids = std::vector<std::string>;

// Builds a product with a list price of 20 and two wholesale tiers: 18 from one unit and 15 from
// three. Because the first tier starts at one, switching to wholesale changes the price even of a
// single unit, which the repricing tests rely on.
Product tiered(std::string id, std::vector<std::string> barcodes = {}) {
  Product product = productOf(std::move(id), 20, std::move(barcodes));
  product.wholesaleTiers = {{.minQty = 1, .price = 18}, {.minQty = 3, .price = 15}};
  return product;
}

// The phone is stored exactly as given, dashes and spaces included, so a test can check how a
// scanned code is matched against differently written numbers. The name is derived from the id.
Member memberOf(std::string id, std::string phone, int64_t points = 0) {
  Member member;
  member.id = std::move(id);
  member.storeId = testing::TillCartWorld::kShop;
  member.phone = std::move(phone);
  member.name = "คุณ " + member.id;
  member.points = points;
  return member;
}

// Stocks one product for each path a scan can take: tiered, plain, weighed, open-priced, and one
// whose barcode looks like a phone number. The prices matter to the sums below: cola is 20 and
// water is 7.
class TillControllerTest : public ::testing::Test, protected testing::TillCartWorld {
 protected:
  TillControllerTest() {
    Product weighed = productOf("p_pork", 150);
    weighed.byWeight = true;
    Product openPrice = productOf("p_misc", 0, {"9000"});
    openPrice.openPrice = true;
    stock({tiered("p_cola", {"8851"}), productOf("p_water", 7, {"8852"}), weighed, openPrice,
           productOf("p_phone_shaped", 99, {"0812345678"})});
  }
};

TEST_F(TillControllerTest, TheCartStartsEmptyAndOutlivesSessionChanges) {
  // Holding the reference across the sign-in lets the address comparison below prove that the same
  // controller survives, not just an equal cart.
  TillController& first = cart();
  EXPECT_TRUE(first.state() == CartState::initial());
  cart().scanOrAdd("8851");
  signIn(StaffRole::cashier);
  EXPECT_EQ(&cart(), &first);
  EXPECT_EQ(productIds(), Ids{"p_cola"});
}

TEST_F(TillControllerTest, ABumpedLineMovesToTheBottomRepricedForItsQuantity) {
  cart().applyWholesaleMode(true);
  // Cola goes in first, water second, and the third scan moves cola below water. The fourth brings
  // cola to three units, which reaches the tier of 15, so the subtotal is 3 * 15 + 7 = 52.
  for (const char* code : {"8851", "8852", "8851", "8851"}) EXPECT_TRUE(cart().scanOrAdd(code).tookEffect());
  EXPECT_EQ(productIds(), (Ids{"p_water", "p_cola"}));
  EXPECT_DOUBLE_EQ(line("p_cola").qty, 3);
  EXPECT_DOUBLE_EQ(line("p_cola").unitPrice, 15) << "the tier for three";
  EXPECT_EQ(line("p_cola").barcode, std::optional<std::string>("8851"));
  EXPECT_DOUBLE_EQ(state().subtotalHint, 3 * 15 + 7);
  EXPECT_TRUE(state().totalsDirty);
  EXPECT_EQ(takeSounds(), (Events{E::qtyUp, E::qtyUp, E::qtyUp, E::qtyUp}));
}

TEST_F(TillControllerTest, WeighedGoodsGetALineForEveryScan) {
  // addProduct takes the product itself, while the scan after it finds the same product by its id,
  // since it has no barcode. Both must open a new line, because two weighings cannot be merged
  // into one.
  cart().addProduct(*hub.catalog.catalogIndexProvider().byId("p_pork"));
  cart().scanOrAdd("p_pork");
  EXPECT_EQ(productIds(), (Ids{"p_pork", "p_pork"}));
  EXPECT_EQ(line("p_pork").barcode, std::nullopt) << "a product without barcodes";

  // A weighed line of a product now sold by the piece is never bumped.
  cart().addServiceLines(
      {CartLine{.lineId = "w", .productId = "p_water", .unitPrice = 7, .qty = 0.5, .byWeight = true}});
  // The first scan must pass over the 0.5 line and open a new piece line at quantity 1. The second
  // then bumps that new line to 2 and still leaves the weighed one alone.
  cart().scanOrAdd("8852");
  cart().scanOrAdd("8852");
  EXPECT_EQ(productIds(), (Ids{"p_pork", "p_pork", "p_water", "p_water"}));
  EXPECT_DOUBLE_EQ(state().lines[2].qty, 0.5);
  EXPECT_DOUBLE_EQ(state().lines[3].qty, 2);
}

TEST_F(TillControllerTest, APhoneShapedCodeIsTriedAsAMemberFirst) {
  // The first member's stored number has dashes but must match a scan of bare digits. The other
  // two numbers are written differently yet have the same digits, so scanning those digits is
  // ambiguous and must attach nobody.
  hub.membersProvider.set(
      {memberOf("m_1", "081-234-5678", 40), memberOf("m_2", "0899999999"), memberOf("m_3", "089 999 9999")});

  EXPECT_TRUE(cart().scanOrAdd(" 0812345678 ").tookEffect()) << "a product has this barcode too";
  EXPECT_EQ(state().memberId, std::optional<std::string>("m_1"));
  EXPECT_EQ(state().memberPoints, std::optional<int64_t>(40));
  EXPECT_TRUE(state().lines.empty());
  EXPECT_EQ(takeSounds(), Events{E::memberPick});

  // Setting a member without an id detaches the current one. Without this step the memberId check
  // below would see the first member and could not show that the failed scans attach nobody.
  cart().setMember({});
  EXPECT_FALSE(cart().scanOrAdd("081-234-5678").tookEffect()) << "compared as scanned, dashes and all";
  EXPECT_FALSE(cart().scanOrAdd("0899999999").tookEffect()) << "two members share the phone";
  EXPECT_EQ(state().memberId, std::nullopt);
  EXPECT_TRUE(state().lines.empty());
  EXPECT_EQ(takeSounds(), (Events{E::scanMiss, E::scanMiss}));

  EXPECT_TRUE(cart().addProduct(*hub.catalog.catalogIndexProvider().byId("p_phone_shaped")))
      << "a given product is never a member";
  EXPECT_EQ(productIds(), Ids{"p_phone_shaped"});
}

TEST_F(TillControllerTest, ARefusedRightNamesItAndChangesNothing) {
  // The right to sell alone is enough for a fixed-price product, but the open-price one also needs
  // the right to change prices.
  signIn(StaffRole::cashier, StaffPermissionSet{StaffPermission::sell});
  EXPECT_FALSE(cart().scanOrAdd("9000").tookEffect());
  EXPECT_EQ(hub.tillFlashMessageProvider.value(),
            std::optional<std::string>(std::string("ไม่มีสิทธิ์") + label(StaffPermission::changePrice)));
  EXPECT_TRUE(state() == CartState::initial());
  EXPECT_TRUE(takeSounds().empty());

  cart().scanOrAdd("8851");
  // A full copy of the state, since the cart now holds a line and can no longer be compared with
  // the initial state.
  const CartState before = state();
  cart().setCartDiscount(10);
  EXPECT_EQ(hub.tillFlashMessageProvider.value(),
            std::optional<std::string>(std::string("ไม่มีสิทธิ์") + label(StaffPermission::discount)));
  EXPECT_TRUE(state() == before);
}

// The one answer of a scan names what happened, so the page asks nothing again.
TEST_F(TillControllerTest, AScanAnswersWhatItDid) {
  hub.membersProvider.set({memberOf("m_1", "0812345678")});
  const std::string noSale = std::string("ไม่มีสิทธิ์") + label(StaffPermission::sell);
  const std::string noPrice = std::string("ไม่มีสิทธิ์") + label(StaffPermission::changePrice);
  const StaffPermissionSet sellOnly{StaffPermission::sell};
  struct Case {
    const char* code;
    std::optional<StaffPermissionSet> rights;  // none: the owner's
    // An empty string means nothing is scanned beforehand; otherwise this code is put in the cart
    // first, so the case can tell a bump from a new line.
    const char* scannedBefore;
    ScanOutcome outcome;
    std::string refusal;
  };
  // An id and a barcode lead to the same line: "p_water" after "8852" is a bump. The weighed pork
  // is added again even when it is already in the cart.
  const Case cases[] = {
      {"8851", std::nullopt, "", ScanOutcome::added, ""},
      {" 8851 ", std::nullopt, "8851", ScanOutcome::bumped, ""},
      {"p_water", std::nullopt, "8852", ScanOutcome::bumped, ""},
      {"p_pork", std::nullopt, "p_pork", ScanOutcome::added, ""},
      {"0812345678", std::nullopt, "", ScanOutcome::memberAttached, ""},
      {"0899999999", std::nullopt, "", ScanOutcome::unknown, ""},
      {"4711", std::nullopt, "", ScanOutcome::unknown, ""},
      {"8851", StaffPermissionSet{}, "", ScanOutcome::refused, noSale},
      {"9000", sellOnly, "", ScanOutcome::refused, noPrice},
      {"9000", std::nullopt, "", ScanOutcome::added, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " after " + c.scannedBefore);
    // The owner signs in first so that the preparation is not refused; the narrower rights of a
    // case are applied only after the earlier scan is in the cart.
    signIn(StaffRole::owner);
    cart().clearCart({.playSound = false, .withGrace = false});
    cart().setMember({});
    if (*c.scannedBefore) cart().scanOrAdd(c.scannedBefore);
    if (c.rights) signIn(StaffRole::cashier, *c.rights);
    // The flash message lives in the hub and would otherwise carry over from the previous case,
    // making a successful scan look as if it had flashed a refusal.
    hub.tillFlashMessageProvider.set(std::nullopt);
    const ScanResult result = cart().scanOrAdd(c.code);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.refusal, c.refusal);
    // A scan took effect unless it was refused or the code was unknown, so added, bumped and
    // memberAttached all count.
    EXPECT_EQ(result.tookEffect(), c.refusal.empty() && c.outcome != ScanOutcome::unknown);
    const auto flashed = c.refusal.empty() ? std::nullopt : std::optional<std::string>(c.refusal);
    EXPECT_EQ(hub.tillFlashMessageProvider.value(), flashed) << "the flash still tells the cashier";
  }
}

TEST_F(TillControllerTest, QuantityChangesKeepThePlaceAndRemoveAtZero) {
  cart().scanOrAdd("8851");
  cart().scanOrAdd("8852");
  // Quantity changes address a line by its line id, not by its product id, so both ids are read
  // before the changes start.
  const std::string cola = line("p_cola").lineId;
  const std::string water = line("p_water").lineId;
  takeSounds();

  cart().setQty(cola, 2.5);
  EXPECT_EQ(productIds(), (Ids{"p_cola", "p_water"}));
  EXPECT_DOUBLE_EQ(line("p_cola").qty, 2.5);
  cart().bumpQty(cola, 1);
  cart().bumpQty(cola, -1);
  // An unknown line id leaves the cart unchanged and plays nothing: the sound list below has one
  // entry each for the plus, the minus and the removal of the water.
  cart().bumpQty("no-such-line", 1);
  EXPECT_DOUBLE_EQ(line("p_cola").qty, 2.5);
  // Water stands at 1, so the minus brings it to 0 and the line goes, with the removal sound in
  // place of the quantity one.
  cart().bumpQty(water, -1);
  EXPECT_EQ(productIds(), Ids{"p_cola"});
  cart().setQty(cola, 0);
  EXPECT_TRUE(state().lines.empty());
  EXPECT_DOUBLE_EQ(state().subtotalHint, 0);
  EXPECT_EQ(takeSounds(), (Events{E::qtyUp, E::qtyDown, E::removeLine})) << "setQty plays nothing";

  // Unlike bumpQty, removeLine plays its sound even when no line has the given id.
  cart().removeLine("no-such-line");
  EXPECT_EQ(takeSounds(), Events{E::removeLine});
}

TEST_F(TillControllerTest, AServiceLineKeepsItsOneUnitAndIsOnlyTakenOutWhole) {
  // One way of changing a service line: whether it takes the line out, and which sounds it plays.
  struct Case {
    const char* name;
    std::function<void(TillController&, const std::string&)> change;
    bool removes;
    Events sounds;
  };
  // A service line stays at quantity 1 or goes entirely. Any minus removes it, even a half step
  // that would leave 0.5, whereas typing 0.5 is ignored. Typing 0 removes it silently, because
  // setQty plays no sound.
  const Case cases[] = {
      {"plus", [](TillController& c, const std::string& id) { c.bumpQty(id, 1); }, false, {}},
      {"typed 2", [](TillController& c, const std::string& id) { c.setQty(id, 2); }, false, {}},
      {"typed 0.5", [](TillController& c, const std::string& id) { c.setQty(id, 0.5); }, false, {}},
      {"minus half", [](TillController& c, const std::string& id) { c.bumpQty(id, -0.5); }, true, {E::removeLine}},
      {"minus", [](TillController& c, const std::string& id) { c.bumpQty(id, -1); }, true, {E::removeLine}},
      {"typed 0", [](TillController& c, const std::string& id) { c.setQty(id, 0); }, true, {}},
  };
  for (const Case& c : cases) {
    // The transfer and its fee are each tried in turn, to show that removing one leaves the other
    // in the cart.
    for (const char* service : {"svc_transfer", "svc_fee_transfer"}) {
      cart().clearCart({.playSound = false, .withGrace = false});
      cart().scanOrAdd("8852");
      cart().addServiceLines({serviceLine("svc_transfer", 500), serviceLine("svc_fee_transfer", 20, 1.31)});
      takeSounds();
      c.change(cart(), line(service).lineId);
      const std::string other = std::string(service) == "svc_transfer" ? "svc_fee_transfer" : "svc_transfer";
      if (c.removes) {
        EXPECT_EQ(productIds(), (Ids{"p_water", other})) << c.name << " " << service;
      } else {
        EXPECT_EQ(productIds(), (Ids{"p_water", "svc_transfer", "svc_fee_transfer"})) << c.name << " " << service;
        EXPECT_DOUBLE_EQ(line(service).qty, 1) << c.name << " " << service;
      }
      EXPECT_EQ(takeSounds(), c.sounds) << c.name << " " << service;
    }
  }
}

TEST_F(TillControllerTest, ClearingResetsTheDeliveryAndShowsIdleEvenWhenEmpty) {
  // The delivery values sit in hub providers outside the cart state, so clearing has to reset them
  // separately, even when the cart has no lines.
  hub.deliveryFeeProvider.set(40);
  hub.deliveryKmProvider.set(3.5);
  hub.deliveryCourierNameProvider.set("ไรเดอร์");
  cart().clearCart();
  EXPECT_DOUBLE_EQ(hub.deliveryFeeProvider.value(), 0);
  EXPECT_EQ(hub.deliveryKmProvider.value(), std::nullopt);
  EXPECT_EQ(hub.deliveryCourierNameProvider.value(), std::nullopt);
  EXPECT_EQ(display().current().mode, CustomerDisplayMode::idle);
  EXPECT_TRUE(takeSounds().empty()) << "nothing to clear";
  EXPECT_TRUE(hub.tillPriorityProvider().isBusy(false)) << "the grace after a clear";

  cart().scanOrAdd("8851");
  // Without the grace the clear still empties the cart and plays its sound; the two options are
  // independent.
  cart().clearCart({.playSound = true, .withGrace = false});
  EXPECT_TRUE(state() == CartState::initial());
  EXPECT_EQ(takeSounds(), (Events{E::qtyUp, E::clearCart}));
  cart().scanOrAdd("8851");
  cart().clearCart({.playSound = false, .withGrace = false});
  EXPECT_EQ(takeSounds(), Events{E::qtyUp});
}

TEST_F(TillControllerTest, TheMemberIsSetFieldByFieldAndDroppedWhole) {
  cart().setMember({.id = "m_1", .name = "สมชาย", .phone = "0811111111", .points = 5});
  // With an id present, a field that is left out keeps its earlier value: the points go from 5 to
  // 9 and the name stays.
  cart().setMember({.id = "m_1", .points = 9});
  EXPECT_EQ(state().memberName, std::optional<std::string>("สมชาย"));
  EXPECT_EQ(state().memberPoints, std::optional<int64_t>(9));
  EXPECT_FALSE(state().totalsDirty) << "a member does not change the price";
  // A missing id drops the whole member, and the name passed along with it is not kept.
  cart().setMember({.name = "ignored"});
  EXPECT_EQ(state().memberId, std::nullopt);
  EXPECT_EQ(state().memberName, std::nullopt);
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(TillControllerTest, WholesaleModeRepricesTheGoodsAndCountsTheChanges) {
  cart().scanOrAdd("8851");
  cart().scanOrAdd("8852");
  cart().addServiceLines({serviceLine("svc_topup", 100)});
  takeSounds();

  // The result counts the lines whose price changed: cola goes from 20 to 18 at one unit, while
  // water and the service line stay. Repeating the call finds nothing to change and returns 0.
  EXPECT_EQ(cart().applyWholesaleMode(true), 1) << "the water has no tiers";
  EXPECT_DOUBLE_EQ(line("p_cola").unitPrice, 18);
  EXPECT_EQ(line("p_cola").listPrice, std::optional<double>(20));
  EXPECT_DOUBLE_EQ(line("svc_topup").unitPrice, 100);
  EXPECT_EQ(productIds(), (Ids{"p_cola", "p_water", "svc_topup"}));
  EXPECT_EQ(cart().applyWholesaleMode(true), 0);
  EXPECT_TRUE(takeSounds().empty());

  // The mode is held in the hub, not in the cart, so clearing leaves it on. Turning it off on an
  // empty cart returns 0 but still switches the provider.
  cart().clearCart();
  EXPECT_TRUE(hub.wholesaleModeProvider.value()) << "the next cart is priced the same way";
  EXPECT_EQ(cart().applyWholesaleMode(false), 0);
  EXPECT_FALSE(hub.wholesaleModeProvider.value());
}

TEST_F(TillControllerTest, ServiceLinesAreAppendedAndAServicesOnlyCartTakesNoDiscount) {
  cart().scanOrAdd("8852");
  cart().setCartDiscount(5);
  cart().addServiceLines({serviceLine("svc_transfer", 500), serviceLine("svc_fee_transfer", 20, 1.31)});
  EXPECT_DOUBLE_EQ(state().cartDiscount, 5) << "goods are still on the bill";
  EXPECT_EQ(productIds(), (Ids{"p_water", "svc_transfer", "svc_fee_transfer"}));
  EXPECT_TRUE(hub.tillPriorityProvider().isBusy(false));

  cart().clearCart({.playSound = false, .withGrace = false});
  cart().addServiceLines({serviceLine("svc_transfer", 500)});
  // With no goods in the cart the discount is not taken up and stays at 0.
  cart().setCartDiscount(30);
  EXPECT_DOUBLE_EQ(state().cartDiscount, 0);
  EXPECT_EQ(state().couponCode, std::nullopt);
  EXPECT_TRUE(state().totalsDirty);
}

// Coupons.

class TillCouponTest : public TillControllerTest {
 protected:
  // Runs the loop so that continuations finish, then reads the reply. It throws if the reply is
  // still pending, so a test must first fulfil the validation, and the lookup where one follows.
  // An empty answer means the coupon was applied; a text is the refusal to show.
  std::optional<std::string> answerOf(const Future<std::optional<std::string>>& reply) {
    world.loop.runUntilIdle();
    if (!reply.isDone()) throw std::logic_error("the coupon reply is pending");
    return reply.get();
  }
  IssuedCoupon couponOf(std::string code, double discount) {
    return IssuedCoupon{.code = std::move(code), .storeId = kShop, .discountAmount = discount};
  }
};

TEST_F(TillCouponTest, RefusalsBeforeTheReadsTouchNoStore) {
  // Once spaces and punctuation are stripped no code is left, so the answer is the prompt to enter
  // one.
  EXPECT_EQ(answerOf(cart().applyCouponCode("  #? ")), std::optional<std::string>("ใส่รหัสคูปอง"));
  cart().addServiceLines({serviceLine("svc_transfer", 500)});
  EXPECT_EQ(answerOf(cart().applyCouponCode("981234567890")),
            std::optional<std::string>("คูปองใช้กับสินค้าเท่านั้น ไม่ใช้กับบริการ"));
  hub.sessionProvider.set(std::nullopt);
  // The cart still holds only a service line, yet the answer is about rights, so the rights check
  // comes before the goods check.
  EXPECT_EQ(answerOf(cart().applyCouponCode("981234567890")), std::optional<std::string>("ไม่มีสิทธิ์ให้ส่วนลด"))
      << "no session has no rights";
  EXPECT_EQ(coupons.reads(), 0);
}

TEST_F(TillCouponTest, TheCouponLandsOnTheCartAsItIsWhenTheReadsFinish) {
  cart().scanOrAdd("8852");
  cart().addServiceLines({serviceLine("svc_transfer", 500)});
  cart().setMember({.id = "m_1"});
  cart().setCartDiscount(3);
  // Spaces and dashes are removed before the code reaches the store, so this input is sent as
  // 981234567890.
  auto reply = cart().applyCouponCode(" 98-1234-5678-90 ");
  ASSERT_EQ(coupons.validations.size(), 1u);
  EXPECT_EQ(coupons.validations[0].code, "981234567890");
  EXPECT_TRUE(coupons.validations[0].isMember);
  EXPECT_EQ(coupons.validations[0].shop, kShop);
  EXPECT_DOUBLE_EQ(coupons.validations[0].goodsSubtotal, 7) << "the goods alone count";

  // The cart changes while the validation is pending and again while the lookup is pending. Both
  // scans must survive, so the coupon has to be applied to the current cart and not to a copy
  // taken at the start.
  cart().scanOrAdd("8851");
  // An empty validation result means no objection. Running the loop lets the controller go on to
  // request the lookup, whose pending entry is needed below.
  coupons.pendingValidations.front().setValue(std::nullopt);
  world.loop.runUntilIdle();
  ASSERT_EQ(coupons.lookups, Ids{"981234567890"});
  cart().scanOrAdd("8851");
  coupons.pendingLookups.front().setValue(couponOf("981234567890", 20));
  EXPECT_EQ(answerOf(reply), std::nullopt);
  EXPECT_EQ(productIds(), (Ids{"p_water", "svc_transfer", "p_cola"}));
  EXPECT_DOUBLE_EQ(line("p_cola").qty, 2);
  EXPECT_EQ(state().couponCode, std::optional<std::string>("981234567890"));
  EXPECT_DOUBLE_EQ(state().cartDiscount, 20) << "replaces the hand-set discount";
  EXPECT_TRUE(state().totalsDirty);

  // Clearing the coupon sets the discount to 0; the hand-set 3 that the coupon replaced does not
  // come back.
  cart().clearCoupon();
  EXPECT_EQ(state().couponCode, std::nullopt);
  EXPECT_DOUBLE_EQ(state().cartDiscount, 0);
}

TEST_F(TillCouponTest, TheStoresAnswersComeBackUnchanged) {
  cart().scanOrAdd("8852");
  auto refused = cart().applyCouponCode("981234567890");
  coupons.pendingValidations.front().setValue(std::string("คูปองหมดอายุแล้ว"));
  EXPECT_EQ(answerOf(refused), std::optional<std::string>("คูปองหมดอายุแล้ว"));
  EXPECT_FALSE(coupons.validations[0].isMember);

  auto missing = cart().applyCouponCode("981234567890");
  // back() picks the newest request, since the refused attempt above has already used the first
  // entry.
  coupons.pendingValidations.back().setValue(std::nullopt);
  world.loop.runUntilIdle();
  // The code passed validation but the lookup finds no coupon, so the controller answers with its
  // own not-found text and attaches nothing.
  coupons.pendingLookups.back().setValue(std::nullopt);
  EXPECT_EQ(answerOf(missing), std::optional<std::string>("ไม่พบรหัสคูปอง"));
  EXPECT_EQ(state().couponCode, std::nullopt);
}

TEST_F(TillControllerTest, AHeldBillClearsTheTillAndComesBackAtItsHeldTotal) {
  signIn(StaffRole::owner);
  for (const char* code : {"8851", "8851", "8852"}) cart().scanOrAdd(code);
  cart().setMember({.id = "m_1", .name = "คุณ m_1", .phone = "0891234567"});
  cart().setCartDiscount(5);
  hub.deliveryFeeProvider.set(30.0);
  takeSounds();

  // Holding returns the bill and clears the till in one step. Two colas at 20 and one water at 7,
  // less 5, give 42; the delivery fee of 30 is not in that total. The held copy has its totals
  // settled, not marked dirty.
  const HeldBill bill = cart().holdBill();
  EXPECT_EQ(bill.storeId, kShop);
  EXPECT_EQ(bill.id.size(), 36u);
  EXPECT_FALSE(bill.cart.totalsDirty);
  EXPECT_DOUBLE_EQ(bill.cart.displayTotal(), 2 * 20 + 7 - 5);
  EXPECT_TRUE(state() == CartState::initial());
  EXPECT_DOUBLE_EQ(hub.deliveryFeeProvider.value(), 0);
  EXPECT_EQ(display().current().mode, CustomerDisplayMode::idle);
  EXPECT_EQ(takeSounds(), Events{E::holdBill}) << "the clear plays nothing of its own";

  cart().scanOrAdd("8852");  // the next customer, replaced by the recall
  takeSounds();
  // Recalling replaces the cart instead of merging into it: the single water of the next customer
  // is gone. The totals are marked dirty, but the held 42 is shown until the new pricing arrives.
  cart().restoreHeld(bill);
  EXPECT_EQ(productIds(), (Ids{"p_cola", "p_water"}));
  EXPECT_EQ(state().memberId, std::optional<std::string>("m_1"));
  EXPECT_DOUBLE_EQ(state().cartDiscount, 5);
  EXPECT_TRUE(state().totalsDirty);
  EXPECT_DOUBLE_EQ(state().displayTotal(), bill.cart.displayTotal()) << "the held total until re-priced";
  EXPECT_DOUBLE_EQ(hub.deliveryFeeProvider.value(), 0) << "delivery is not part of a held bill";
  EXPECT_EQ(display().current().mode, CustomerDisplayMode::cart);
  EXPECT_EQ(takeSounds(), Events{E::recallBill});
  // Repricing waits on the world's loop, so the test moves its time forward instead of sleeping.
  world.loop.advance(std::chrono::seconds(3));
  EXPECT_FALSE(state().totalsDirty) << "re-priced once the till is quiet";
}

}  // namespace
}  // namespace tamberlo
