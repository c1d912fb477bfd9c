/*
 * Runs till sales through the completion service and checks both the answer and the writes
 * recorded by the ports of the shared world. The success paths follow a sale from the pay request
 * through the queue to points, store credit, coupons, the customer display and the freed till. The
 * refusal paths check that an early stop leaves those records empty. Two further tests call the
 * cover check and the points calculation directly, without completing a sale.
 */
#include "services/sale/sale_completion_service.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "services/sync/sale_queue.hpp"
#include "tests/services/sale/sale_completion_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

using SaleWorld = testing::SaleCompletionWorld;

// Inheriting the world lets a test set fields such as the cart or delivery directly, and gives
// each test a fresh one.
class SaleCompletionTest : public ::testing::Test, public SaleWorld {
 protected:
  // The 2 is the station number that the world's numbering ports answer with, so the two must
  // change together.
  std::string firstReceiptToday() const { return ReceiptNumber::fromDay(clock.now(), 1, 2).text(); }
};

// Nothing of a sale was written: no row, no member change, the cart kept.
void expectNothingWritten(const SaleWorld& w, const std::string& name) {
  // storedAlongside is not among these checks, because the world records it before the queue gets
  // to refuse the sale.
  EXPECT_TRUE(w.stored.empty()) << name;
  EXPECT_TRUE(w.pointsWrites.empty()) << name;
  EXPECT_TRUE(w.creditWrites.empty()) << name;
  EXPECT_TRUE(w.creditNotices.empty()) << name;
  EXPECT_TRUE(w.couponsRedeemed.empty()) << name;
  EXPECT_TRUE(w.shown.empty()) << name;
  EXPECT_TRUE(w.postPayStarted.empty()) << name;
  EXPECT_EQ(w.clears, 0) << name;
  EXPECT_EQ(w.unlocks, 0) << name;
}

TEST_F(SaleCompletionTest, CashSaleIsStoredThenTheTillIsFreedForTheNextCustomer) {
  // The padded courier name and the third decimal of the distance are deliberate: the delivery
  // line must show the name trimmed and 3.456 as 3.46.
  delivery = {.fee = 40, .km = 3.456, .courierId = "c1", .courierName = " ไรเดอร์ ", .commission = 5};
  const TillSaleAnswer answer = answerTo(cashRequest(35000));

  ASSERT_TRUE(answer.sale) << answer.refusal.value_or("");
  const Sale& sale = *answer.sale;
  // 35000 satang taken against 27500 due leaves 7500, which is 75 baht.
  EXPECT_EQ(answer.change, 75);
  EXPECT_EQ(sale.receiptNo, firstReceiptToday());
  EXPECT_EQ(sale.soldBy, "สมชาย");
  // The two cart products plus the delivery line, which comes last.
  ASSERT_EQ(sale.lines.size(), 3u);
  EXPECT_EQ(sale.lines.back().name, "ค่าจัดส่ง 3.46 กม. · ไรเดอร์");
  // The goods' 275 plus the delivery fee of 40.
  EXPECT_EQ(sale.subtotal, 315);
  EXPECT_EQ(sale.total, 315);
  EXPECT_EQ(sale.courierName, std::optional<std::string>("ไรเดอร์"));
  EXPECT_EQ(sale.deliveryCommission, std::optional<double>(5));
  // Points on the goods only: 275 × 0.1.
  EXPECT_EQ(sale.memberPointsEarned, std::optional<int64_t>(27));
  // The member starts with 40 points and earns 27, as the 27.5 is rounded down.
  EXPECT_EQ(sale.memberPointsBalance, std::optional<int64_t>(67));
  EXPECT_EQ(sale.memberPhone, std::optional<std::string>("0891112222"));
  EXPECT_EQ(sale.memberName, std::optional<std::string>("คุณเอ"));

  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, sale.id);
  ASSERT_EQ(pointsWrites.size(), 1u);
  EXPECT_EQ(pointsWrites[0].points, 67);
  EXPECT_EQ(pointsWrites[0].reason, "ขาย " + sale.receiptNo + " · +27 แต้ม");
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(unlocks, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].mode, CustomerDisplayMode::thankYou);
  EXPECT_EQ(shown[0].changeAmount, 75);
  ASSERT_EQ(storedAlongside.size(), 1u) << "the thank-you goes in the sale's own commit";
  ASSERT_EQ(storedAlongside[0].size(), 1u);
  // The stored text and the shown snapshot can be compared after the fact because the world's
  // clock is fixed, so encoding again gives the same time.
  EXPECT_EQ(storedAlongside[0][0].second, shown[0].encode(clock));
  ASSERT_EQ(postPayStarted.size(), 1u);
  EXPECT_EQ(postPayStarted[0].id, sale.id);
  EXPECT_TRUE(creditWrites.empty());
}

// This is a plain TEST because each case needs a world of its own: the arrange step changes it,
// and leftovers from one case would spoil the check that nothing was written.
TEST(SaleCompletion, RefusalsAnswerOnceAndWriteNothing) {
  struct Case {
    std::string name;
    std::function<void(SaleWorld&)> arrange;
    std::function<TillSaleRequest()> request;
    std::string refusal;
  };
  // The debit covers the full 275 baht, so a refusal that still took the credit would show up in
  // creditWrites.
  const TillCreditDebit debit{.memberId = "m_1", .amount = 27500, .reason = "ชำระบิล", .body = "ตัดเงินเซนต์"};
  auto paidInFull = [debit] { return SaleWorld::cashRequest(27500, debit); };
  // The request is paid in full except in the one-satang case, so the intended check is what
  // refuses it. The answer for a missing sell right is not the port's own text, which is shorter.
  // 27499 against 27500 leaves one satang, shown as 0.01 baht.
  const std::vector<Case> cases = {
      {"no sell right", [](SaleWorld& t) { t.sellRefusal = "ไม่มีสิทธิ์ขาย"; }, paidInFull, "ไม่มีสิทธิ์ขายสินค้า"},
      {"a pending Bolt+ attempt",
       [](SaleWorld& t) {
         t.pendingBolt = ordered_json{{"attemptId", "a1"}};
       },
       paidInFull, "มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น"},
      {"cash one satang short", [](SaleWorld&) {}, [debit] { return SaleWorld::cashRequest(27499, debit); },
       "รับเงินไม่พอ — คงเหลือ 0.01"},
      {"the tenders' own refusal", [](SaleWorld&) {},
       [] {
         // The cover stays at the full 27500, so the refusal can only come from the replaced
         // settle step.
         TillSaleRequest request = SaleWorld::cashRequest(27500);
         request.settle = [] { return TillTenders{.refusal = "เงินเซนต์ไม่พอ (คงเหลือ 10.00)"}; };
         return request;
       },
       "เงินเซนต์ไม่พอ (คงเหลือ 10.00)"},
      {"a declined card beside cash", [](SaleWorld&) {},
       [] {
         // Here too the cover is enough and the tenders report no refusal; what stops the sale is
         // the declined status carried by the card payment.
         TillSaleRequest request = SaleWorld::cashRequest(27500);
         request.settle = [] {
           return TillTenders{.payments = {{.method = PaymentMethod::card,
                                            .amount = 275,
                                            .edc = ordered_json{{"provider", "kbank"}, {"status", "declined"}}}}};
         };
         return request;
       },
       "ไม่สามารถบันทึกบิลด้วยผล EDC ที่ยังไม่อนุมัติเงินจริง"},
      // The store refused: the credit paid with the bill is not taken.
      {"the queue refuses the sale", [](SaleWorld& t) { t.enqueueRefusal = std::string(SaleQueue::kNotStoredMessage); },
       paidInFull, std::string(SaleQueue::kNotStoredMessage)},
  };
  for (const auto& c : cases) {
    SaleWorld world;
    c.arrange(world);
    const TillSaleAnswer answer = world.answerTo(c.request());
    EXPECT_FALSE(answer.sale) << c.name;
    EXPECT_EQ(answer.refusal, std::optional<std::string>(c.refusal)) << c.name;
    expectNothingWritten(world, c.name);
  }
}

TEST_F(SaleCompletionTest, CoverRefusalDecidesInWholeSatang) {
  struct Case {
    TillSaleCover cover;
    std::optional<std::string> refusal;
  };
  // Nothing due is refused even when money was taken. The second case is short by 12350 - 10000 =
  // 2350 satang, shown as 23.5 without a trailing zero. An exact 2970 must pass: 29.70 baht has no
  // exact double, so whole satang keep the comparison from failing on rounding.
  const std::vector<Case> cases = {
      {{.dueSatang = 0, .takenSatang = 500}, "ไม่มียอดที่ต้องชำระ"},
      {{.dueSatang = 12350, .takenSatang = 10000}, "รับเงินไม่พอ — คงเหลือ 23.5"},
      {{.dueSatang = 2970, .takenSatang = 2970}, std::nullopt},
      {{.dueSatang = 2970, .takenSatang = 5000}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaleCompletionService::coverRefusal(c.cover), c.refusal)
        << c.cover.dueSatang << "/" << c.cover.takenSatang;
  }
}

// The sheet that asked may be gone by the time the sale is stored: the
// store credit it was paid with is still taken, once.
TEST_F(SaleCompletionTest, StoreCreditIsDebitedOnceWhenTheAskerLeavesWhileTheSaleIsStored) {
  // With the promise set, the queue takes the sale but its future stays open, which freezes the
  // completion halfway.
  heldEnqueue.emplace();
  bool sheetShown = true;
  TillSaleRequest request =
      cashRequest(27500, TillCreditDebit{.memberId = "m_1", .amount = 27500, .reason = "ชำระบิล", .body = "ตัดเงินเซนต์"});
  // The flag is captured by reference so that the test can close the sheet while the sale is
  // waiting.
  request.stillAsked = [&sheetShown] { return sheetShown; };
  Future<TillSaleAnswer> answer = service->completeSale(std::move(request));
  scheduler.runUntilIdle();
  ASSERT_EQ(stored.size(), 1u);
  // The credit must not move before the queue has confirmed the sale, or a failed store would cost
  // the member money.
  EXPECT_TRUE(creditWrites.empty());

  // The order matters: the sheet is gone before the queue answers, so the debit runs with nobody
  // asking any more.
  sheetShown = false;
  heldEnqueue->setValue();
  scheduler.runUntilIdle();
  ASSERT_TRUE(answer.isDone());
  ASSERT_EQ(creditWrites.size(), 1u);
  EXPECT_EQ(creditWrites[0].memberId, "m_1");
  // 500 of credit less the 275 paid; the write carries the new balance, not the amount taken.
  EXPECT_DOUBLE_EQ(creditWrites[0].credit, 225);
  EXPECT_EQ(creditWrites[0].reason, "ชำระบิล");
  EXPECT_EQ(creditNotices, std::vector<std::string>{"ตัดเงินเซนต์"});
  EXPECT_EQ(clears, 1);
}

TEST_F(SaleCompletionTest, ReceiptCouponsAreIssuedByTheRuleAndTheRedeemedOneIsMarked) {
  // Goods of 275 pass the earning minimum of 200. They are below redeemMinSpend, which does not
  // stop the new coupon from being issued.
  couponRule = ReceiptCouponSettings{.enabled = true, .earnMinSpend = 200, .discountAmount = 20, .redeemMinSpend = 300};
  // The spaces check that the code is trimmed before it is put on the sale and marked as redeemed.
  cart.cart.couponCode = " 98100 ";
  const TillSaleAnswer earning = answerTo(cashRequest(27500));
  ASSERT_TRUE(earning.sale);
  ASSERT_EQ(couponsIssued.size(), 1u);
  EXPECT_EQ(couponsIssued[0].receiptNo, earning.sale->receiptNo);
  EXPECT_EQ(couponsIssued[0].memberId, std::optional<std::string>("m_1"));
  // The C prefix comes from the world's issuing port, so this shows that the issued code reached
  // the sale.
  EXPECT_EQ(earning.sale->issuedCouponCode, std::optional<std::string>("C" + earning.sale->receiptNo));
  EXPECT_EQ(earning.sale->issuedCouponDiscount, std::optional<double>(20));
  EXPECT_EQ(earning.sale->redeemedCouponCode, std::optional<std::string>("98100"));
  EXPECT_EQ(couponsRedeemed, std::vector<std::string>{"98100"});

  // The bill's discount brings the goods under the rule's spend.
  cart.totals.discount = 100;
  cart.cart.couponCode.reset();
  const TillSaleAnswer under = answerTo(cashRequest(27500));
  ASSERT_TRUE(under.sale);
  // The count covers both sales. The second has 275 - 100 = 175 in goods, under 200, so it stays
  // at the one from the first sale.
  EXPECT_EQ(couponsIssued.size(), 1u);
  EXPECT_FALSE(under.sale->issuedCouponCode);
}

TEST_F(SaleCompletionTest, PointsCountTheGoodsThatEarnThem) {
  Product noPoints{.id = "p_gift", .name = "ของแถม", .price = 50};
  noPoints.earnPoints = false;
  // Only p_gift is put in the catalog. p_rice is not, and its lines are still expected to earn.
  catalog.upsert(noPoints);
  struct Case {
    std::string name;
    std::vector<CartLine> lines;
    double rate;
    int64_t points;
  };
  auto line = [](std::string productId, double price, double qty = 1, double discount = 0) {
    return CartLine{.productId = std::move(productId), .unitPrice = price, .qty = qty, .discount = discount};
  };
  // Fractions are dropped: (100 * 2 - 15) * 0.1 = 18.5 gives 18. In the mixed cart only the rice
  // counts, 100 * 0.1 = 10. The noise case guards that rounding down: 0.29 * 100 comes out just
  // under 29 in doubles, and a bare floor would give 28.
  const std::vector<Case> cases = {
      {"goods at the rate", {line("p_rice", 200)}, 0.1, 20},
      {"a line's discount counts", {line("p_rice", 100, 2, 15)}, 0.1, 18},
      {"a product without points, a counter service and the delivery",
       {line("p_rice", 100), line("p_gift", 50), line("svc_fee_topup", 20), line("_delivery", 40)},
       0.1,
       10},
      {"noise never costs a point", {line("p_rice", 0.29, 100)}, 1, 29},
      {"no rate", {line("p_rice", 200)}, 0, 0},
  };
  for (const auto& c : cases) {
    // The rate is changed on a copy, so the world's own settings stay the same from case to case.
    ShopSettings rated = settings;
    rated.pointsPerBaht = c.rate;
    EXPECT_EQ(service->earnedSalePoints(c.lines, rated), c.points) << c.name;
  }
}

}  // namespace
}  // namespace tamberlo
