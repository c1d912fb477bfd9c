/*
 * Runs whole sales through the till controller, from the tenders to the stored bill and the stages
 * after it. The first tests hand payments straight to the sale and look at the returned future,
 * where a refusal arrives as an error. Those on TillSaleRequestTest go through the pay sheet's
 * request, where a refusal is an ordinary answer. Both work on one simulated world whose clock the
 * tests move, so time limits, retries and the upload and print stages happen exactly when a test
 * advances the loop.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/error_text.hpp"
#include "core/receipts/receipt_number.hpp"
#include "tests/features/till/till_sale_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using Ids = std::vector<std::string>;

// Shared by both refusal paths: the sale's future fails with this text, and the pay sheet's answer
// carries the same one.
const std::string kEnqueueFailed = "บันทึกบิลในเครื่องไม่สำเร็จ กรุณาตรวจพื้นที่ว่างแล้วลองอีกครั้ง";

// Carries both references that a Beam result needs. Passing an empty rrn makes the incomplete
// result that the refusal table uses.
ordered_json boltResult(std::string rrn = "RRN1", std::string trace = "PI-1") {
  return {{"provider", "beamBolt"}, {"status", "approved"}, {"rrn", rrn}, {"traceNo", trace}, {"cardBrand", "VISA"}};
}

// Folds the three states of a future into one string, so that a failed comparison prints what
// happened. The done check comes first because a running sale has no outcome yet.
std::string failureOf(const Future<Sale>& sale) {
  if (!sale.isDone()) return "still running";
  if (!sale.hasError()) return "completed";
  return errorText(sale.exception());
}

// The world is a public base because the case tables hold lambdas that reach its members through a
// TillSaleTest reference, which protected inheritance would forbid.
class TillSaleTest : public ::testing::Test, public testing::TillSaleWorld {
 protected:
  // Loads the shop's sale queue before any test sells, so each test starts from a hydrated queue.
  void SetUp() override { settle(Future<void>(hub.saleQueueProvider().hydrate(kShop))); }

  // Takes the station first, while ReceiptNumber::fromDay takes the sequence before the station.
  // Both are ints, so a swap would compile and give a wrong number.
  std::string today(int station, int sequence) {
    return ReceiptNumber::fromDay(world.clock.now().toLocal(), sequence, station).text();
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the comparison
  // puts the sale's own error text into the report.
  Sale completed(const Future<Sale>& sale) {
    settle(sale);
    EXPECT_EQ(failureOf(sale), "completed");
    return sale.get();
  }
  // Edits a copy and publishes it whole, so the other settings keep their values.
  void withSettings(const std::function<void(ShopSettings&)>& change) {
    ShopSettings settings = hub.shopSettingsProvider.value();
    change(settings);
    hub.shopSettingsProvider.set(settings);
  }
};

// Each refusal must come before the sale has touched anything: no cart change, no queued bill, no
// receipt number and no coupon.
TEST_F(TillSaleTest, RefusedSalesLeaveEverythingAsItWas) {
  struct Case {
    std::string name;
    std::function<void(TillSaleTest&)> arrange;
    std::function<std::vector<PaymentSplit>(TillSaleTest&)> payments;
    std::string message;
  };
  // Pays the exact bill, 260 for the rice and 15 for the egg, so the amount can never be what is
  // refused.
  auto cashOnly = [](TillSaleTest& t) { return std::vector<PaymentSplit>{t.cash(275)}; };
  auto nothing = [](TillSaleTest&) {};
  // 100 in cash and 175 by card also make 275, which leaves the card result as the sole reason for
  // a refusal.
  auto besideCash = [](ordered_json edc) {
    return [edc](TillSaleTest& t) { return std::vector<PaymentSplit>{t.cash(100), t.card(edc, 175)}; };
  };
  const std::string notApproved = "ไม่สามารถบันทึกบิลด้วยผล EDC ที่ยังไม่อนุมัติเงินจริง";
  // Has both references and the approved status, so the flag alone must get it refused.
  ordered_json simulated = boltResult();
  simulated["simulated"] = true;
  ordered_json withoutRrn = boltResult("");
  // The older provider name is held to the same rule as beamBolt: an rrn without a trace number is
  // not enough.
  ordered_json legacyWithoutTrace = {{"provider", "beam"}, {"status", "approved"}, {"rrn", "R9"}};
  const std::vector<Case> cases = {
      {"no sell right", [](TillSaleTest& t) { t.signIn(StaffRole::cashier, StaffPermissionSet{}); }, cashOnly,
       "ไม่มีสิทธิ์ขายสินค้า"},
      {"pending Bolt+ and cash",
       [](TillSaleTest& t) {
         t.sales.pendingBolt = ordered_json{{"attemptId", "a1"}};
       },
       cashOnly, "มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น"},
      {"declined beside cash", nothing,
       besideCash({{"provider", "scb"}, {"status", "declined"}, {"rrn", "1"}, {"traceNo", "2"}}), notApproved},
      {"simulated beside cash", nothing, besideCash(simulated), notApproved},
      {"DEMO brand beside cash", nothing,
       besideCash({{"provider", "kbank"}, {"status", "approved"}, {"cardBrand", "DEMO"}}), notApproved},
      {"Bolt+ without rrn", nothing, besideCash(withoutRrn), "ไม่พบเลขรายการ Beam"},
      {"Bolt+ by its former name without trace", nothing, besideCash(legacyWithoutTrace), "ไม่พบเลขรายการ Beam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TillSaleTest& t = *this;
    // One fixture serves all the cases, so the cart, the signed-in role and the pending attempt
    // are put back before the next one.
    t.cart().clearCart();
    t.signIn(StaffRole::owner);
    t.sales.pendingBolt.reset();
    t.cart().scanOrAdd("8850001");
    t.cart().scanOrAdd("8850002");
    // Taken before the case is arranged, so neither the arrangement nor the refused payment may
    // alter the cart.
    const CartState before = t.state();
    c.arrange(t);
    const auto sale = settle(t.pay(c.payments(t)));
    EXPECT_EQ(failureOf(sale), c.message);
    EXPECT_TRUE(t.state() == before) << "the cart is as it was";
    EXPECT_TRUE(t.queued().empty());
    // The count is not reset between cases, so 0 here also covers the cases already run.
    EXPECT_EQ(t.sales.stationClaims, 0) << "no receipt number was taken";
    EXPECT_TRUE(t.sales.issued.empty());
  }
}

TEST_F(TillSaleTest, TrustedCardResultsPass) {
  // Another terminal's approval needs no Beam reference; a pending Bolt+
  // attempt lets a Bolt+ tender through.
  completed(sell({cash(100), card({{"provider", "scb"}, {"status", "approved"}}, 175)}));
  // Set after the first sale on purpose: that one pays with cash and another terminal, both of
  // which a pending attempt blocks.
  sales.pendingBolt = ordered_json{{"attemptId", "a1"}};
  completed(sell({card(boltResult("RRN1"))}));
  EXPECT_EQ(queued().size(), 2u);
}

TEST_F(TillSaleTest, TheSameApprovedBoltResultIsRecordedOnce) {
  completed(sell({card(boltResult("RRN7", "PI-1"))}));
  // The trace number differs but the rrn is the same, and that suffices to recognise the payment
  // as already recorded.
  const auto again = settle(sell({card(boltResult("RRN7", "PI-2"))}));
  EXPECT_EQ(failureOf(again), "รายการ Beam นี้บันทึกบิลแล้ว ห้ามบันทึกซ้ำ");
  // The refused second sale leaves its two products in the cart, and the queue still holds just
  // the first bill.
  EXPECT_EQ(productIds(), (Ids{"p_rice", "p_egg"}));
  EXPECT_EQ(queued().size(), 1u);
}

// Follows one sale with a member, a redeemed coupon and a newly earned coupon through each of its
// effects: the bill, the points, the display, the stock, and then the stages that run once the
// clock moves.
TEST_F(TillSaleTest, ACompletedSaleIsStoredAwardedClearedThankedAndStaged) {
  hold(testing::sampleMember("m_1", 100));
  // One point for each 25 baht, since 25 × 0.04 = 1.
  withSettings([](ShopSettings& s) { s.pointsPerBaht = 0.04; });
  sales.cloudRule = ReceiptCouponSettings{.enabled = true, .earnMinSpend = 100, .discountAmount = 20};
  cart().scanOrAdd("8850001");
  cart().scanOrAdd("8850002");
  cart().setMember({.id = "m_1", .name = "สมศรี", .phone = "0891234567", .points = 100});
  // Applying a code takes two answers, the validation's and the lookup's. The loop runs after each
  // so the cart can take it in, and the code is in the state once both have come.
  cart().applyCouponCode("981234567890");
  coupons.pendingValidations.front().setValue(std::nullopt);
  world.loop.runUntilIdle();
  IssuedCoupon redeemed;
  redeemed.code = "981234567890";
  redeemed.discountAmount = 50;
  coupons.pendingLookups.front().setValue(redeemed);
  world.loop.runUntilIdle();
  ASSERT_EQ(state().couponCode, std::optional<std::string>("981234567890"));

  // Read before the sale, so the later comparison shows that the stock change was announced to the
  // catalogue's listeners.
  const int64_t revision = hub.catalog.catalogRevisionProvider.value();
  // The second argument is the change. The tiny value checks two things below: the bill keeps it
  // unrounded, and the display treats it as none.
  const Sale sale = completed(pay({cash(300)}, 1e-10));
  EXPECT_EQ(sale.storeId, kShop);
  EXPECT_EQ(sale.soldBy, "แก้ว");
  // Station 3 is the claimed one, and with nothing queued for the day the sequence starts at 1.
  EXPECT_EQ(sale.receiptNo, today(3, 1));
  EXPECT_EQ(sale.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(sale.subtotal, 275);
  EXPECT_DOUBLE_EQ(sale.discount, 50);
  // 275 less the coupon's 50.
  EXPECT_DOUBLE_EQ(sale.total, 225);
  EXPECT_EQ(sale.change, 1e-10) << "stored as given";
  EXPECT_EQ(sale.memberName, std::optional<std::string>("สมศรี"));
  EXPECT_EQ(sale.memberPointsEarned, std::optional<int64_t>(11)) << "floor(275 × 0.04): the discounts do not count";
  EXPECT_EQ(sale.memberPointsBalance, std::optional<int64_t>(111));
  EXPECT_EQ(sale.redeemedCouponCode, std::optional<std::string>("981234567890"));
  ASSERT_EQ(sales.issued.size(), 1u) << "the local rule is off, so the cloud's counts";
  // The coupon is issued against this sale's own number and id, so both must be fixed before it is
  // requested.
  EXPECT_EQ(sales.issued[0].receiptNo, sale.receiptNo);
  EXPECT_EQ(sales.issued[0].saleId, sale.id);
  EXPECT_EQ(sales.issued[0].memberId, std::optional<std::string>("m_1"));
  EXPECT_EQ(sale.issuedCouponCode, std::optional<std::string>("981000000001"));
  EXPECT_EQ(sale.issuedCouponDiscount, std::optional<double>(20));
  EXPECT_EQ(sales.redeemed, Ids{"981234567890"});
  ASSERT_TRUE(hub.saleQueueProvider().get(sale.id, kShop));

  EXPECT_EQ(member("m_1").points, 111);
  EXPECT_EQ(member("m_1").firstTxnAt, std::optional<DateTime>(sale.createdAt)) << "none was known";
  ASSERT_FALSE(hub.memberPointsHistoryProvider.value().empty());
  // The history text repeats the receipt number and the points, so the entry can be traced back to
  // its bill.
  EXPECT_EQ(hub.memberPointsHistoryProvider.value()[0].reason,
            std::optional<std::string>("ขาย " + sale.receiptNo + " · +11 แต้ม"));

  EXPECT_TRUE(state().lines.empty());
  EXPECT_FALSE(hub.tillPriorityProvider().isBusy(false)) << "unlocked for the next customer";
  const CustomerDisplaySnapshot& shown = display().current();
  EXPECT_EQ(shown.mode, CustomerDisplayMode::thankYou);
  // The thank-you drops the lines but keeps the total, which is why the amount is still there
  // after the cart is cleared.
  EXPECT_TRUE(shown.lines.empty());
  EXPECT_DOUBLE_EQ(shown.totalHint, 225);
  EXPECT_EQ(shown.message, std::optional<std::string>("ขอบคุณค่ะ"));
  EXPECT_EQ(shown.changeAmount, std::optional<double>(0)) << "not above 1e-9: no change";

  // The stock is off as the sale is stored, in the same commit.
  EXPECT_TRUE(hub.saleQueueProvider().get(sale.id, kShop)->stockApplied);
  // One unit sold gives −1 in the ledger and in the catalogue alike. A stock below zero does not
  // stop a sale.
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), -1);
  EXPECT_DOUBLE_EQ(hub.catalog.catalogIndexProvider().byId("p_rice")->stock, -1);
  EXPECT_GT(hub.catalog.catalogRevisionProvider.value(), revision);
  // One check for the whole sale, with the egg before the rice although the rice was scanned
  // first.
  EXPECT_EQ(sales.lowStockChecks, (std::vector<Ids>{{"p_egg", "p_rice"}}));

  // The later stages wait for the clock. After two seconds the bill is uploaded once, and the
  // stock must still be −1 because it was taken off when the bill was stored.
  world.loop.advance(2s);
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), -1) << "the stock stage takes nothing again";
  ASSERT_EQ(sales.pushed.size(), 1u);
  const SaleRow stored = hub.saleQueueProvider().get(sale.id, kShop);
  EXPECT_TRUE(stored->cloudSynced);
  EXPECT_TRUE(stored->receiptPrinted) << "the built-in settings have no slip printer";
  EXPECT_EQ(hub.tillFlashMessageProvider.value(), std::nullopt);
}

TEST_F(TillSaleTest, TheReceiptNumberContinuesFromTheQueuedReceiptsOfTheStation) {
  Sale earlier = testing::sampleSale("earlier", kShop);
  earlier.receiptNo = today(3, 41);
  // The earlier bill has to be stored before the sale starts, since the next number is worked out
  // from it: 41 gives 42, then 43.
  settle(hub.saleQueueProvider().enqueue(earlier));
  EXPECT_EQ(completed(sell({cash(275)})).receiptNo, today(3, 42));
  EXPECT_EQ(completed(sell({cash(275)})).receiptNo, today(3, 43));
}

TEST_F(TillSaleTest, AFailedStoreReachesTheCallerAndLeavesTheCartAndPoints) {
  hold(testing::sampleMember("m_1", 100));
  withSettings([](ShopSettings& s) { s.pointsPerBaht = 1; });
  // Local and without a minimum spend, so this sale would earn a coupon if it got that far.
  sales.localRule = ReceiptCouponSettings{.enabled = true, .earnMinSpend = 0, .discountAmount = 10};
  cart().scanOrAdd("8850001");
  cart().scanOrAdd("8850002");
  cart().setMember({.id = "m_1"});
  const CartState before = state();
  // Writes fail from here on, after the cart and the member are in place, so what fails is the
  // sale and not the setup.
  world.a.preferences.failWrites(true);

  const auto sale = settle(pay({cash(275)}));
  EXPECT_EQ(failureOf(sale), kEnqueueFailed);
  EXPECT_TRUE(state() == before);
  EXPECT_EQ(member("m_1").points, 100);
  EXPECT_TRUE(sales.issued.empty()) << "the refused receipt counter stops the sale before its coupon";
  EXPECT_NE(display().current().mode, CustomerDisplayMode::thankYou);
  // Leaves time for upload and stock stages; a bill that was never stored must start neither of
  // them.
  world.loop.advance(3s);
  EXPECT_TRUE(sales.pushed.empty()) << "no post-payment stage";
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), 0);
}

// The courier name is trimmed, and a blank one counts as none. The distance prints with two
// decimals, so 3.5 becomes 3.50. A fee of 0.00005 is too small to count, and then the courier and
// commission stay off the bill too.
TEST_F(TillSaleTest, TheDeliveryLineIsAddedOnlyForAFee) {
  struct Case {
    double fee;
    std::optional<double> km;
    std::optional<std::string> courier;
    std::optional<std::string> lineName;  // none: no delivery line
    std::optional<std::string> courierName;
  };
  const std::vector<Case> cases = {
      {40, 3.5, "  วินหน้าปากซอย  ", "ค่าจัดส่ง 3.50 กม. · วินหน้าปากซอย", "วินหน้าปากซอย"},
      {40, std::nullopt, "   ", "ค่าจัดส่ง", std::nullopt},
      {0.00005, 3.5, "วิน", std::nullopt, std::nullopt},
  };
  withSettings([](ShopSettings& s) { s.pointsPerBaht = 1; });
  hold(testing::sampleMember("m_1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fee);
    hub.deliveryFeeProvider.set(c.fee);
    hub.deliveryKmProvider.set(c.km);
    hub.deliveryCourierIdProvider.set("courier_1");
    hub.deliveryCourierNameProvider.set(c.courier);
    hub.deliveryCommissionProvider.set(12.5);
    cart().scanOrAdd("8850001");
    cart().scanOrAdd("8850002");
    cart().setMember({.id = "m_1"});
    const Sale sale = completed(pay({cash(400)}));
    // With the fee of 40 the bill is 275 + 40 = 315; without a delivery line it stays 275.
    const double delivered = c.lineName ? c.fee : 0;
    EXPECT_DOUBLE_EQ(sale.subtotal, 275 + delivered);
    EXPECT_DOUBLE_EQ(sale.total, 275 + delivered);
    // At one point per baht the member still gets 275 and not 315.
    EXPECT_EQ(sale.memberPointsEarned, std::optional<int64_t>(275)) << "the delivery earns nothing";
    if (!c.lineName) {
      EXPECT_EQ(sale.lines.size(), 2u);
      EXPECT_EQ(sale.courierId, std::nullopt);
      EXPECT_EQ(sale.courierName, std::nullopt);
      // The courier and commission were set for this case as well, so their absence comes from the
      // missing fee.
      EXPECT_EQ(sale.deliveryCommission, std::nullopt);
      continue;
    }
    ASSERT_EQ(sale.lines.size(), 3u);
    const CartLine& line = sale.lines[2];
    EXPECT_EQ(line.productId, "_delivery");
    EXPECT_EQ(line.name, *c.lineName);
    EXPECT_DOUBLE_EQ(line.unitPrice, c.fee);
    EXPECT_EQ(line.listPrice, std::optional<double>(c.fee));
    EXPECT_DOUBLE_EQ(line.qty, 1);
    EXPECT_EQ(line.unit, "ครั้ง");
    EXPECT_TRUE(line.vatExempt);
    EXPECT_FALSE(line.lineId.empty());
    EXPECT_EQ(sale.courierId, std::optional<std::string>("courier_1"));
    EXPECT_EQ(sale.courierName, c.courierName);
    EXPECT_EQ(sale.deliveryCommission, std::optional<double>(12.5));
    // Reached just by the cases with a delivery line, because the other one continues above.
    EXPECT_EQ(hub.deliveryFeeProvider.value(), 0) << "the clear resets the delivery";
  }
}

TEST_F(TillSaleTest, PointsCountTheEligibleLinesAfterTheirOwnDiscounts) {
  // The third way to earn nothing, besides service ids and the delivery id: a stocked product with
  // its own points switched off.
  Product noPoints = testing::productOf("p_gift", 100);
  noPoints.earnPoints = false;
  stock({testing::productOf("p_rice", 260), testing::productOf("p_egg", 15), noPoints});
  auto lineOf = [](std::string id, double price, double qty = 1, double discount = 0) {
    return CartLine{.lineId = id, .productId = id, .name = id, .unitPrice = price, .qty = qty, .discount = discount};
  };
  struct Case {
    std::string name;
    double rate;
    std::vector<CartLine> lines;
    int64_t points;
  };
  // With a line discount, (260 − 35 + 15) × 0.04 = 9.6 gives 9. In the mixed case just the two
  // eggs count: 2 × 15 = 30. A discount above the price makes 15 − 20 = −5, which gives 0 and not
  // negative points. 100 × 0.29 is slightly below 29 in binary floating point, so a plain floor
  // would lose a point.
  const std::vector<Case> cases = {
      {"two earning lines", 0.04, {lineOf("p_rice", 260), lineOf("p_egg", 15)}, 11},
      {"a line discount counts", 0.04, {lineOf("p_rice", 260, 1, 35), lineOf("p_egg", 15)}, 9},
      {"services, delivery and no-points products earn nothing",
       1,
       {lineOf("svc_topup", 100), lineOf("svc_fee_topup", 10), lineOf("_delivery", 40), lineOf("p_gift", 100),
        lineOf("p_egg", 15, 2)},
       30},
      {"a product the catalogue does not hold earns", 1, {lineOf("p_gone", 20)}, 20},
      {"no rate", 0, {lineOf("p_rice", 260)}, 0},
      {"a negative rate", -1, {lineOf("p_rice", 260)}, 0},
      {"nothing eligible", 1, {lineOf("p_egg", 15, 1, 20)}, 0},
      {"floating-point noise keeps its point", 0.29, {lineOf("p_rice", 100)}, 29},
  };
  for (const auto& c : cases) {
    ShopSettings settings = hub.shopSettingsProvider.value();
    // The settings copy goes straight to the calculation and is never published, so no case
    // changes the till's own rate.
    settings.pointsPerBaht = c.rate;
    EXPECT_EQ(cart().earnedSalePoints(c.lines, settings), c.points) << c.name;
  }
}

TEST_F(TillSaleTest, AMemberMissingFromTheListEarnsNothing) {
  withSettings([](ShopSettings& s) { s.pointsPerBaht = 1; });
  cart().scanOrAdd("8850001");
  // No hold() for this member, so the list lacks the id. The bill keeps the id and name from the
  // cart, but there is no balance to add points to.
  cart().setMember({.id = "m_gone", .name = "คุณหาย", .phone = "0890000000"});
  const Sale sale = completed(pay({cash(260)}));
  EXPECT_EQ(sale.memberId, std::optional<std::string>("m_gone"));
  EXPECT_EQ(sale.memberName, std::optional<std::string>("คุณหาย"));
  EXPECT_EQ(sale.memberPointsEarned, std::nullopt);
  EXPECT_EQ(sale.memberPointsBalance, std::nullopt);
  EXPECT_TRUE(hub.memberPointsHistoryProvider.value().empty());
}

TEST_F(TillSaleTest, AStationClaimThatHangsCostsFourSecondsAndUsesTheStoredStation) {
  // Without a claimed station the claim never answers, which leaves the time limit as the way on.
  sales.claimedStation.reset();
  const auto sale = sell({cash(275)});
  // One millisecond short of the limit; the next one ends the wait.
  world.loop.advance(3999ms);
  EXPECT_FALSE(sale.isDone());
  world.loop.advance(1ms);
  world.loop.runUntilIdle();
  EXPECT_TRUE(sale.isDone());
  // Station 7 is the stored one, used in place of the claimed 3 seen elsewhere. The sequence
  // starts at 1 for it.
  EXPECT_EQ(completed(sale).receiptNo, today(7, 1));
}

TEST_F(TillSaleTest, TheCloudCouponRuleIsReadOnlyWhenTheLocalOneIsOffAndForAtMost900ms) {
  // Makes the read of the cloud rule hang. At 900 ms the sale goes on without a coupon, so a slow
  // cloud delays the customer but does not stop the sale.
  sales.cloudRule.reset();
  const auto hanging = sell({cash(275)});
  world.loop.advance(899ms);
  EXPECT_FALSE(hanging.isDone());
  world.loop.advance(1ms);
  world.loop.runUntilIdle();
  EXPECT_TRUE(hanging.isDone());
  EXPECT_EQ(completed(hanging).issuedCouponCode, std::nullopt);
  EXPECT_EQ(sales.cloudRuleReads, 1);

  sales.localRule = ReceiptCouponSettings{.enabled = true, .earnMinSpend = 1000};
  const Sale small = completed(sell({cash(275)}));
  // The count stays at the 1 from the first sale, so the second one did not ask the cloud at all.
  EXPECT_EQ(sales.cloudRuleReads, 1) << "the local rule is on";
  EXPECT_EQ(small.issuedCouponCode, std::nullopt) << "275 is below the earning minimum";
}

TEST_F(TillSaleTest, APrintThatKeepsFailingIsToldWithTheReceiptNumber) {
  withSettings([](ShopSettings& s) {
    // Turns a slip printer on, because without one the bill counts as printed and there would be
    // nothing to fail.
    s.slipPrinter.device.enabled = true;
    s.slipPrinter.device.linkType = PrinterLinkType::bluetooth;
  });
  const Sale sale = completed(sell({cash(275)}));
  world.loop.advance(8s);
  EXPECT_EQ(hub.tillFlashMessageProvider.value(), std::nullopt) << "three tries so far";
  // The message waits for the last try, which falls within these two seconds. The sale itself
  // stands, with the bill left marked as not printed.
  world.loop.advance(2s);
  EXPECT_EQ(hub.tillFlashMessageProvider.value(),
            std::optional<std::string>("พิมพ์ใบเสร็จ " + sale.receiptNo + " ไม่สำเร็จ — กดพิมพ์ซ้ำในประวัติขาย"));
  EXPECT_FALSE(hub.saleQueueProvider().get(sale.id, kShop)->receiptPrinted);
}

TEST_F(TillSaleTest, AnUploadRefusedFiveTimesSetsTheCloudMessage) {
  // One refusal for each try, so the fifth is the last answer before the message. The bill stays
  // in the queue as not synced.
  sales.pushAnswers = {false, false, false, false, false};
  const Sale sale = completed(sell({cash(275)}));
  world.loop.advance(20s);
  EXPECT_EQ(sales.pushed.size(), 5u);
  EXPECT_EQ(hub.tillFlashMessageProvider.value(), std::optional<std::string>(kCloudSyncFlashMessage));
  EXPECT_FALSE(hub.saleQueueProvider().get(sale.id, kShop)->cloudSynced);
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// Fills in both the rrn and the trace number, so the result also passes the stricter check for
// Bolt+.
EdcChargeResult approvedOn(EdcProvider provider, std::string rrn = "RRN7") {
  EdcChargeResult result;
  result.meta.provider = provider;
  result.meta.status = EdcChargeStatus::approved;
  result.meta.authCode = "A1";
  result.meta.rrn = std::move(rrn);
  result.meta.traceNo = "PI-7";
  result.meta.cardBrand = "VISA";
  return result;
}

// The pay sheet's one call: its refusals in one table, each leaving the
// cart, the queue and the terminal untouched.
class TillSaleRequestTest : public TillSaleTest {
 public:
  // Amounts are in satang, 100 to the baht: entering 30000 against 27500 pays 300 with 25 in
  // change. A short entry gives negative change.
  TillTenders cashTenders(int64_t entered, int64_t due = 27500) {
    return {.payments = {cash(double(entered) / 100)}, .change = double(entered - due) / 100};
  }
  // The cover states the amounts due and taken, which lets a short payment be refused; settle
  // builds the tenders from the same figure.
  TillSaleRequest cashRequest(int64_t entered) {
    return {.cover = TillSaleCover{.dueSatang = 27500, .takenSatang = entered},
            .settle = [this, entered] { return cashTenders(entered); }};
  }
  // A card request has a charge step in place of a cover and settle. Its callbacks capture this
  // and read declineWith when they run, so the fixture must outlive the request.
  TillSaleRequest cardRequest(std::optional<EdcProvider> provider, double entered = 275) {
    return {.card =
                TillCardCharge{.provider = provider,
                               .channelName = "บัตร",
                               .due = 275,
                               .entered = entered,
                               .charge =
                                   [this](EdcProvider on) {
                                     // Counted before the outcome is chosen, so a declined charge
                                     // counts as well; 0 means the terminal was never asked.
                                     ++charges;
                                     if (declineWith)
                                       return Future<EdcChargeResult>::value(EdcChargeResult::error(on, *declineWith));
                                     return Future<EdcChargeResult>::value(approvedOn(on));
                                   },
                               .recordOnTerminal =
                                   [this](std::string receiptNo) {
                                     recorded.push_back(receiptNo);
                                     return Future<void>::done();
                                   }}};
  }
  // Opens the payment, runs the request and expects an answer and never an error. After a failure
  // it returns an empty answer, so the test can go on and report.
  TillSaleAnswer answerTo(TillSaleRequest request) {
    cart().setPaymentOpen(true);
    const auto answer = settle(cart().completeSale(std::move(request)));
    EXPECT_TRUE(answer.isDone() && !answer.hasError());
    return answer.isDone() && !answer.hasError() ? answer.get() : TillSaleAnswer{};
  }

  int charges = 0;
  std::optional<std::string> declineWith;
  std::vector<std::string> recorded;
};

// The cases with two obstacles fix the order of the checks: a missing sell right is told before a
// pending Bolt+ attempt, and that before a short payment.
TEST_F(TillSaleRequestTest, EveryRefusalIsOneAnswerAndChangesNothing) {
  struct Case {
    std::string name;
    std::function<void(TillSaleRequestTest&)> arrange;
    std::function<TillSaleRequest(TillSaleRequestTest&)> request;
    std::string refusal;
    // Left at 0 by all the cases but the declined card, so each other card refusal must come
    // before the terminal is charged.
    int charges = 0;
    bool asksForSettings = false;
  };
  const std::string boltPending = "มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น";
  auto pendingBolt = [](TillSaleRequestTest& t) { t.sales.pendingBolt = ordered_json{{"attemptId", "a1"}}; };
  auto nothing = [](TillSaleRequestTest&) {};
  // One satang below the bill of 27500, which the message reports as 0.01 remaining.
  auto shortCash = [](TillSaleRequestTest& t) { return t.cashRequest(27499); };
  const std::vector<Case> cases = {
      {"Bolt+ pending, cash", pendingBolt, [](TillSaleRequestTest& t) { return t.cashRequest(30000); }, boltPending},
      {"Bolt+ pending wins over a short entry", pendingBolt, shortCash, boltPending},
      {"Bolt+ pending, another terminal", pendingBolt,
       [](TillSaleRequestTest& t) { return t.cardRequest(EdcProvider::kbank); }, boltPending},
      {"a short payment", nothing, shortCash, "รับเงินไม่พอ — คงเหลือ 0.01"},
      {"the tenders' own refusal", nothing,
       [](TillSaleRequestTest& t) {
         // Without a cover, the refusal that settle puts into its tenders is what stops the sale.
         return TillSaleRequest{.settle = [&t] {
           TillTenders tenders = t.cashTenders(27500);
           tenders.refusal = "เลือกสมาชิกก่อนใช้เงินเซนต์";
           return tenders;
         }};
       },
       "เลือกสมาชิกก่อนใช้เงินเซนต์"},
      {"a card amount other than the bill", nothing,
       [](TillSaleRequestTest& t) { return t.cardRequest(EdcProvider::kbank, 300); },
       "EDC ต้องรับยอดเท่ากับยอดบิล ไม่มีเงินทอน"},
      {"a channel of no known terminal", nothing, [](TillSaleRequestTest& t) { return t.cardRequest(std::nullopt); },
       "ไม่รู้จักเครื่อง EDC ของช่องทางนี้"},
      {"a declined card asking for the settings",
       [](TillSaleRequestTest& t) { t.declineWith = "เครื่อง EDC ยังไม่ได้เชื่อม"; },
       [](TillSaleRequestTest& t) { return t.cardRequest(EdcProvider::kbank); }, "เครื่อง EDC ยังไม่ได้เชื่อม", 1, true},
      {"no sell right", [](TillSaleRequestTest& t) { t.signIn(StaffRole::cashier, StaffPermissionSet{}); },
       [](TillSaleRequestTest& t) { return t.cashRequest(30000); }, "ไม่มีสิทธิ์ขายสินค้า"},
      {"no sell right, before the card is charged",
       [](TillSaleRequestTest& t) { t.signIn(StaffRole::cashier, StaffPermissionSet{}); },
       [](TillSaleRequestTest& t) { return t.cardRequest(EdcProvider::kbank); }, "ไม่มีสิทธิ์ขายสินค้า"},
      {"no sell right, before a pending Bolt+",
       [](TillSaleRequestTest& t) {
         // Both obstacles are set at once, so the expected text shows which of them is checked
         // first.
         t.signIn(StaffRole::cashier, StaffPermissionSet{});
         t.sales.pendingBolt = ordered_json{{"attemptId", "a1"}};
       },
       [](TillSaleRequestTest& t) { return t.cashRequest(30000); }, "ไม่มีสิทธิ์ขายสินค้า"},
      {"the sale queue's refusal", [](TillSaleRequestTest& t) { t.world.a.preferences.failWrites(true); },
       [](TillSaleRequestTest& t) { return t.cashRequest(30000); }, kEnqueueFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TillSaleRequestTest& t = *this;
    // Undoes what a case may have switched off before the shared fixture is used again.
    t.world.a.preferences.failWrites(false);
    t.cart().clearCart();
    t.signIn(StaffRole::owner);
    t.sales.pendingBolt.reset();
    t.charges = 0;
    t.declineWith.reset();
    t.cart().scanOrAdd("8850001");
    t.cart().scanOrAdd("8850002");
    const CartState before = t.state();
    c.arrange(t);
    const TillSaleAnswer answer = t.answerTo(c.request(t));
    EXPECT_EQ(answer.sale, std::nullopt);
    EXPECT_EQ(answer.refusal, std::optional<std::string>(c.refusal));
    EXPECT_EQ(answer.asksForSettings, c.asksForSettings);
    EXPECT_EQ(t.charges, c.charges);
    EXPECT_TRUE(t.state() == before) << "the cart is as it was";
    EXPECT_TRUE(t.queued().empty());
    // Never cleared between the cases, so one terminal notice in any of them would fail here.
    EXPECT_TRUE(t.recorded.empty());
  }
}

TEST_F(TillSaleRequestTest, ABoltPlusCardPassesAPendingAttemptAndTellsTheTerminal) {
  // The same pending attempt blocks cash and another terminal in the table above; a card on Bolt+
  // itself goes through.
  sales.pendingBolt = ordered_json{{"attemptId", "a1"}};
  cart().scanOrAdd("8850001");
  cart().scanOrAdd("8850002");
  const TillSaleAnswer answer = answerTo(cardRequest(EdcProvider::beamBolt));
  ASSERT_TRUE(answer.sale) << answer.refusal.value_or("");
  EXPECT_EQ(charges, 1);
  // The terminal gets the receipt number of the bill just stored, so that step has to follow the
  // numbering.
  EXPECT_EQ(recorded, Ids{answer.sale->receiptNo});
  // The note is built from the charge's approval code, A1.
  EXPECT_EQ(answer.note, std::optional<std::string>("อนุมัติ A1"));
  ASSERT_EQ(queued().size(), 1u);
  EXPECT_TRUE(state().lines.empty()) << "the till is cleared";
}

TEST_F(TillSaleRequestTest, ASheetGoneDuringTheChargeStoresNothing) {
  bool asked = true;
  Promise<EdcChargeResult> charging;
  cart().scanOrAdd("8850001");
  TillSaleRequest request = cardRequest(EdcProvider::kbank, 25);
  // Due and entered are set to the same 25, because a card entry that differs from the due amount
  // is refused before any charge.
  request.card->due = 25;
  // The promise keeps the charge open until the test answers it, which gives time to close the
  // sheet in between.
  request.card->charge = [&charging](EdcProvider) { return charging.future(); };
  request.stillAsked = [&asked] { return asked; };
  cart().setPaymentOpen(true);
  const auto answer = cart().completeSale(std::move(request));
  // Runs the request up to the open charge. The sheet is then closed before the approval arrives,
  // so it is the check after the charge that has to notice.
  settle(answer, 50ms);
  asked = false;
  charging.setValue(approvedOn(EdcProvider::kbank));
  settle(answer);
  ASSERT_TRUE(answer.isDone());
  // Neither a sale nor a refusal: there is no sheet left to show a message on. The cart keeps its
  // line.
  EXPECT_EQ(answer.get().sale, std::nullopt);
  EXPECT_EQ(answer.get().refusal, std::nullopt);
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(state().lines.empty());
}

TEST_F(TillSaleRequestTest, ATransferStepRunsPastTheRefusalsAndMayAmendTheReceipt) {
  cart().scanOrAdd("8850001");
  cart().scanOrAdd("8850002");
  std::vector<std::string> order;
  TillSaleRequest request = cashRequest(27500);
  // The step receives the settled tenders and returns the ones to store, so the option set here
  // ends up on the bill.
  request.beforeStore = [&order](TillTenders settled) {
    order.push_back("qr");
    settled.options.printTransferQr = true;
    return Future<TillTenders>::value(std::move(settled));
  };
  const TillSaleAnswer answer = answerTo(std::move(request));
  ASSERT_TRUE(answer.sale);
  EXPECT_EQ(order, Ids{"qr"});
  EXPECT_EQ(answer.sale->printTransferQr, std::optional<bool>(true));

  // A pending attempt gets the next cash request refused. The step must not run then, so its
  // second entry never appears in the list.
  sales.pendingBolt = ordered_json{{"attemptId", "a1"}};
  cart().scanOrAdd("8850001");
  request = cashRequest(30000);
  request.beforeStore = [&order](TillTenders settled) {
    order.push_back("qr again");
    return Future<TillTenders>::value(std::move(settled));
  };
  EXPECT_TRUE(answerTo(std::move(request)).refusal);
  EXPECT_EQ(order, Ids{"qr"}) << "a refused sale shows the customer no QR";
}

}  // namespace
}  // namespace tamberlo
