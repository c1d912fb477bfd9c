/*
 * Checks quoteSaleReturn, which prices a return from the amounts of the original bill. The bill
 * discount is shared over goods lines, the total over the lines, and the VAT over the lines that
 * carry it; a return then takes its part of the line's share. The quote hands back updated
 * returnedQuantities, which must be copied into the sale before the next quote, or earlier returns
 * are not counted. Builders make the bills, parameterised tests compare returns in parts with
 * returns at once, and a table pins the refusal texts.
 */
#include "services/returns/return_quote.hpp"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

// The discount is an amount off the whole line, not per unit: 2 at 10 with 0.5 off comes to 19.50.
CartLine goods(std::string id, double unitPrice, double qty, double discount = 0, bool vatExempt = false) {
  return CartLine{.lineId = id,
                  .productId = "p_" + id,
                  .name = "สินค้า " + id,
                  .unitPrice = unitPrice,
                  .qty = qty,
                  .discount = discount,
                  .vatExempt = vatExempt};
}

CartLine byWeight(std::string id, double unitPrice, double qty) {
  CartLine line = goods(std::move(id), unitPrice, qty);
  line.byWeight = true;
  return line;
}

// The product id is what sets these lines apart from goods; with a quantity of 1 the amount is
// also the unit price.
CartLine other(std::string id, std::string productId, double amount, bool vatExempt) {
  return CartLine{
      .lineId = id, .productId = productId, .name = id, .unitPrice = amount, .qty = 1, .vatExempt = vatExempt};
}

// Total and VAT are taken as given and not worked out from the lines, which lets a test build a
// bill whose figures disagree.
Sale bill(std::vector<CartLine> lines, double discount, double total, double vat) {
  return Sale{.id = "s1",
              .receiptNo = "260305010001",
              .storeId = "0812345678",
              .soldBy = "ploy",
              .lines = std::move(lines),
              .discount = discount,
              .vatAmount = vat,
              .total = total};
}

// Catches ReturnError alone, so an exception of another type still fails the test instead of
// passing for a refusal.
std::string refusalOf(const Sale& sale, const ReturnQuantities& request) {
  try {
    quoteSaleReturn(sale, request);
  } catch (const ReturnError& e) {
    return e.what();
  }
  return "(accepted)";
}

// A bill with a bill discount, a VAT-exempt goods line, a counter-service
// line and a delivery line: discount 10.00 goes to A and B only (8.37 and
// 1.63), the total 239.49 splits 91.62 / 17.87 / 100.00 / 30.00, and the
// VAT 6.54 splits 4.93 to A and 1.61 to the delivery line.
Sale mixedBill() {
  // The goods are worth 99.99 and 19.50. Of 1000 satang discount, a's exact share is 836.8 and b's
  // 163.2; rounding down leaves one satang, which goes to a. For the VAT, b and the top-up are
  // exempt, so 654 is split by 9162 to 3000.
  return bill({goods("a", 33.33, 3), goods("b", 10, 2, 0.5, true), other("t", "svc_topup", 100, true),
               other("d", "_delivery", 30, false)},
              10, 239.49, 6.54);
}

// A by-weight line, a line with its own discount that carries no VAT, and a
// VAT-able service fee; the total holds one satang of rounding.
Sale weighedBill() {
  // Goods of 90.00, 87.50 and 56.00 take 1.93, 1.87 and 1.20 of the discount, leaving 88.07, 85.63
  // and 54.80. With the fee of 15.00 that makes 243.50, and the extra satang of the total goes to
  // w, which becomes 88.08. The VAT of 12.00 skips x and splits into 5.60 for w, 5.45 for e and
  // 0.95 for the fee.
  return bill({byWeight("w", 120, 0.75), goods("e", 12.5, 7), goods("x", 19, 3, 1.0, true),
               other("f", "svc_fee_transfer", 15, false)},
              5, 243.51, 12.00);
}

struct AllotmentCase {
  const char* what;
  // A plain function pointer, so each test run builds a fresh bill; a lambda without captures
  // converts to it.
  Sale (*make)();
  int64_t returnableTotal;  // what the bill allots to its returnable lines
  int64_t returnableVat;
};

class ReturnInPartsTest : public testing::TestWithParam<AllotmentCase> {};

// The till returns goods one unit (or a quarter kilo) at a time; every
// return is committed before the next is quoted.
TEST_P(ReturnInPartsTest, PartsAddUpToTheLinesAllotment) {
  // Refund and VAT are summed over all steps and lines. Rounding each part on its own could drift
  // by a satang, so the sums have to hit the allotment exactly.
  Sale sale = GetParam().make();
  const std::vector<CartLine> sold = sale.lines;
  int64_t refund = 0, vat = 0;
  for (const auto& line : sold) {
    if (!returnableLine(line)) continue;
    const double step = line.byWeight ? 0.25 : 1.0;
    // The small tolerance keeps the last step from being lost when the added steps land just above
    // the sold quantity.
    for (double done = 0; done + step <= line.qty + 1e-9; done += step) {
      const ReturnQuote quote = quoteSaleReturn(sale, {{line.lineId, step}});
      // Earlier credit is net of VAT, and at this point the sums hold the returns before this one.
      EXPECT_EQ(quote.previousCreditNetCents, refund - vat);
      refund += quote.refundCents;
      vat += quote.vatCents;
      // The quote's map already includes the earlier returns, so it replaces the old one and is
      // not added to it.
      sale = sale.copyWith({.returnedQuantities = quote.returnedQuantities});
    }
    EXPECT_DOUBLE_EQ(sale.returnedQuantities.at(line.lineId), line.qty);
  }
  EXPECT_EQ(refund, GetParam().returnableTotal);
  EXPECT_EQ(vat, GetParam().returnableVat);
  // The first line of every bill here is goods and is now fully returned, so one more unit must be
  // refused.
  EXPECT_EQ(refusalOf(sale, {{sale.lines[0].lineId, 1}}), "จำนวนคืนไม่ถูกต้อง หรือเกินจำนวนที่ยังคืนได้");
}

// Together with the test above, this shows that the customer's total does not depend on how the
// return is divided.
TEST_P(ReturnInPartsTest, AtOnceEqualsInParts) {
  const Sale sale = GetParam().make();
  ReturnQuantities everything;
  for (const auto& line : sale.lines) {
    if (returnableLine(line)) everything.emplace_back(line.lineId, line.qty);
  }
  const ReturnQuote quote = quoteSaleReturn(sale, everything);
  EXPECT_EQ(quote.refundCents, GetParam().returnableTotal);
  EXPECT_EQ(quote.vatCents, GetParam().returnableVat);
  EXPECT_EQ(quote.previousCreditNetCents, 0);
}

// Expected totals are in satang and written as a sum per returnable line. The service and delivery
// shares are left out, so they are less than the bill's own total wherever such lines exist.
INSTANTIATE_TEST_SUITE_P(
    Bills, ReturnInPartsTest,
    testing::Values(AllotmentCase{"mixed", &mixedBill, 9162 + 1787, 493},
                    AllotmentCase{"weighed", &weighedBill, 8808 + 8563 + 5480, 560 + 545},
                    AllotmentCase{
                        "all_vat_exempt",
                        [] {
                          return bill({goods("g", 25.25, 4, 0, true), goods("h", 9.99, 1, 0, true)}, 0, 110.99, 0);
                        },
                        11099, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// A part is the rounded share after the return less the rounded share before it. For 300.01 the
// running shares are 10000, 20001 and 30001, so the middle unit gets the odd satang.
TEST(ReturnQuote, EachUnitTakesItsRoundedShare) {
  struct Case {
    double total;
    std::vector<int64_t> parts;
  };
  for (const auto& c : {Case{300.00, {10000, 10000, 10000}}, Case{300.01, {10000, 10001, 10000}}}) {
    Sale sale = bill({goods("a", 100, 3)}, 0, c.total, 0);
    for (size_t k = 0; k < c.parts.size(); ++k) {
      const ReturnQuote quote = quoteSaleReturn(sale, {{"a", 1}});
      EXPECT_EQ(quote.refundCents, c.parts[k]) << c.total << " part " << k;
      ASSERT_EQ(quote.lines.size(), 1u);
      // Returned lines carry a negative quantity and a positive unit price.
      EXPECT_DOUBLE_EQ(quote.lines[0].qty, -1);
      EXPECT_DOUBLE_EQ(quote.lines[0].unitPrice, c.parts[k] / 100.0);
      EXPECT_DOUBLE_EQ(quote.returnedQuantities.at("a"), k + 1.0);
      sale = sale.copyWith({.returnedQuantities = quote.returnedQuantities});
    }
  }
}

// Each case starts from an untouched bill, so these are running shares, not steps. One b is half
// of 1787, and 893.5 rounds up to 894; VAT on two a is two thirds of 493, or 329.
TEST(ReturnQuote, PerLineSharesOfTheMixedBill) {
  struct Case {
    const char* lineId;
    double qty;
    int64_t refund;
    int64_t vat;
  };
  for (const auto& c : {Case{"a", 1, 3054, 164}, Case{"a", 2, 6108, 329}, Case{"a", 3, 9162, 493}, Case{"b", 1, 894, 0},
                        Case{"b", 2, 1787, 0}}) {
    const ReturnQuote quote = quoteSaleReturn(mixedBill(), {{c.lineId, c.qty}});
    EXPECT_EQ(quote.refundCents, c.refund) << c.lineId << " × " << c.qty;
    EXPECT_EQ(quote.vatCents, c.vat) << c.lineId << " × " << c.qty;
  }
}

TEST(ReturnQuote, BillDiscountSkipsServiceAndInternalLines) {
  // 10.00 off a bill of goods 100, top-up 100 and delivery 50: all of it is
  // the goods line's.
  const Sale sale =
      bill({goods("a", 100, 1), other("t", "svc_topup", 100, true), other("d", "_delivery", 50, false)}, 10, 240, 0);
  // Spread over all three lines, the discount would take just 4.00 from the goods and refund
  // 96.00.
  EXPECT_EQ(quoteSaleReturn(sale, {{"a", 1}}).refundCents, 9000);
}

TEST(ReturnQuote, ReturnedLineIsACopyPricedByItsRefund) {
  CartLine source = goods("a", 45, 4, 2);
  source.barcode = "8850001";
  source.categoryId = "c_drinks";
  source.listPrice = 50;
  source.unitCost = 30;
  source.packOfId = "p_single";
  source.packQty = 6;
  source.imageUrl = "https://img/a.png";
  const ReturnQuote quote = quoteSaleReturn(bill({source}, 0, 178, 11.64), {{"a", 3}});

  ASSERT_EQ(quote.lines.size(), 1u);
  const CartLine& line = quote.lines[0];
  // The line sold for 4 × 45 less 2, which is 178.00.
  EXPECT_EQ(quote.refundCents, 13350);  // 3/4 of 178.00
  EXPECT_DOUBLE_EQ(line.qty, -3);
  EXPECT_DOUBLE_EQ(line.unitPrice, 44.5);
  // The refund price of 44.50 already contains the line discount; keeping the 2 as well would take
  // it off twice.
  EXPECT_DOUBLE_EQ(line.discount, 0);
  // The cost basis falls back to the original selling price when the source line has none of its
  // own; the check at the end shows that an existing one is kept.
  EXPECT_EQ(line.costBasisUnitPrice, 45);
  EXPECT_EQ(line.lineId, "a");
  EXPECT_EQ(line.productId, "p_a");
  EXPECT_EQ(line.name, source.name);
  EXPECT_EQ(line.barcode, source.barcode);
  EXPECT_EQ(line.categoryId, source.categoryId);
  EXPECT_EQ(line.listPrice, source.listPrice);
  EXPECT_DOUBLE_EQ(line.unitCost, 30);
  EXPECT_EQ(line.packOfId, source.packOfId);
  EXPECT_DOUBLE_EQ(line.packQty, 6);
  EXPECT_EQ(line.imageUrl, source.imageUrl);

  source.costBasisUnitPrice = 40;
  EXPECT_EQ(quoteSaleReturn(bill({source}, 0, 178, 0), {{"a", 1}}).lines[0].costBasisUnitPrice, 40);
}

// One b was returned earlier for 894, so the second b gets the other 893 of 1787. Lines follow the
// order of the request, while the quantities come back in a map sorted by line id.
TEST(ReturnQuote, KeepsOtherLinesEarlierReturnsAndRequestOrder) {
  Sale sale = mixedBill().copyWith({.returnedQuantities = std::map<std::string, double>{{"b", 1}}});
  const ReturnQuote quote = quoteSaleReturn(sale, {{"b", 1}, {"a", 2}});
  ASSERT_EQ(quote.lines.size(), 2u);
  EXPECT_EQ(quote.lines[0].lineId, "b");
  EXPECT_EQ(quote.lines[1].lineId, "a");
  EXPECT_EQ(quote.refundCents, (1787 - 894) + 6108);
  EXPECT_EQ(quote.vatCents, 329);
  EXPECT_EQ(quote.previousCreditNetCents, 894);
  EXPECT_EQ(quote.returnedQuantities, (std::map<std::string, double>{{"a", 2}, {"b", 2}}));
}

TEST(ReturnQuote, FractionalQuantities) {
  // A by-weight line and a line sold in a fractional quantity take parts;
  // a line of whole units does not.
  EXPECT_EQ(quoteSaleReturn(bill({byWeight("w", 100, 2)}, 0, 200, 0), {{"w", 1.5}}).refundCents, 15000);
  // Half a unit of 2.5 is a fifth of 250.00.
  EXPECT_EQ(quoteSaleReturn(bill({goods("m", 100, 2.5)}, 0, 250, 0), {{"m", 0.5}}).refundCents, 5000);
  EXPECT_EQ(refusalOf(bill({goods("a", 100, 2)}, 0, 200, 0), {{"a", 1.5}}), "จำนวนคืนไม่ถูกต้อง หรือเกินจำนวนที่ยังคืนได้");
}

struct RefusalCase {
  const char* what;
  Sale sale;
  ReturnQuantities request;
  const char* message;
};

class ReturnRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReturnRefusalTest, RefusesWithItsReason) {
  EXPECT_EQ(refusalOf(GetParam().sale, GetParam().request), GetParam().message);
}

Sale withStatus(Sale sale, SaleStatus status) { return sale.copyWith({.status = status}); }

Sale creditNote() {
  Sale sale = mixedBill();
  sale.returnInfo = std::make_shared<const SaleReturnInfo>();
  return sale;
}

// The total equals the sum of the lines, which leaves the number of lines as the reason for
// refusal.
Sale manyLines(size_t n) {
  std::vector<CartLine> lines;
  for (size_t i = 0; i < n; ++i) lines.push_back(goods("l" + std::to_string(i), 1, 1));
  return bill(std::move(lines), 0, static_cast<double>(n), 0);
}

// Sets the earlier returns directly, without a quote, so a test can record ones that
// quoteSaleReturn would refuse to make.
Sale earlier(std::map<std::string, double> returned) {
  return mixedBill().copyWith({.returnedQuantities = std::move(returned)});
}

constexpr const char* kCannotReturn = "บิลนี้ไม่สามารถคืนสินค้าได้";
constexpr const char* kBadLines = "ข้อมูลรายการในบิลเดิมไม่ถูกต้อง";
constexpr const char* kBadDiscount = "ส่วนลดในบิลเดิมไม่ถูกต้อง";
constexpr const char* kBadQty = "จำนวนคืนไม่ถูกต้อง หรือเกินจำนวนที่ยังคืนได้";
constexpr const char* kNotInBill = "คืนได้เฉพาะสินค้าที่อยู่ในบิลเดิม";

// Several bills are consistent apart from one rule. With 50 off, 140 comes to 90, yet the goods
// are worth 40 and the top-up cannot absorb the rest. Damaged earlier returns of a are refused
// even when b is requested. Asking for a twice is refused although 1 + 1 is within the 3 sold, and
// when two entries are wrong the first one gives the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnRefusalTest,
    testing::Values(
        RefusalCase{"voided", withStatus(mixedBill(), SaleStatus::voided), {{"a", 1}}, kCannotReturn},
        RefusalCase{"credit_note", creditNote(), {{"a", 1}}, kCannotReturn},
        RefusalCase{"negative_total", bill({goods("a", 10, 1)}, 0, -1, 0), {{"a", 1}}, kCannotReturn},
        RefusalCase{"no_lines", bill({}, 0, 0, 0), {{"a", 1}}, kCannotReturn},
        RefusalCase{"301_lines", manyLines(301), {{"l0", 1}}, kCannotReturn},
        RefusalCase{
            "repeated_line_id", bill({goods("a", 10, 1), goods("a", 20, 1)}, 0, 30, 0), {{"a", 1}}, kCannotReturn},
        RefusalCase{"line_discount_above_amount", bill({goods("a", 10, 1, 11)}, 0, 0, 0), {{"a", 1}}, kBadLines},
        RefusalCase{"line_of_zero_qty", bill({goods("a", 10, 1), goods("z", 10, 0)}, 0, 10, 0), {{"a", 1}}, kBadLines},
        RefusalCase{"discount_above_goods",
                    bill({goods("a", 40, 1), other("t", "svc_topup", 100, true)}, 50, 90, 0),
                    {{"a", 1}},
                    kBadDiscount},
        RefusalCase{"negative_discount", bill({goods("a", 40, 1)}, -1, 41, 0), {{"a", 1}}, kBadDiscount},
        RefusalCase{"vat_above_total", bill({goods("a", 40, 1)}, 0, 40, 40.01), {{"a", 1}}, "ภาษีในบิลเดิมไม่ถูกต้อง"},
        RefusalCase{"vat_without_vat_lines",
                    bill({goods("a", 40, 1, 0, true)}, 0, 40, 2.62),
                    {{"a", 1}},
                    "ข้อมูลยอดขายเดิมไม่ถูกต้อง"},
        RefusalCase{"earlier_return_of_unknown_line", earlier({{"zz", 1}}), {{"a", 1}}, "ข้อมูลการคืนสินค้าเดิมไม่ถูกต้อง"},
        RefusalCase{"earlier_return_above_qty", earlier({{"a", 3.5}}), {{"b", 1}}, "ข้อมูลจำนวนคืนเดิมไม่ถูกต้อง"},
        RefusalCase{"earlier_return_negative", earlier({{"a", -1}}), {{"b", 1}}, "ข้อมูลจำนวนคืนเดิมไม่ถูกต้อง"},
        RefusalCase{"unknown_line", mixedBill(), {{"zz", 1}}, kNotInBill},
        RefusalCase{"service_line", mixedBill(), {{"t", 1}}, kNotInBill},
        RefusalCase{"delivery_line", mixedBill(), {{"d", 1}}, kNotInBill},
        RefusalCase{"service_fee_line", weighedBill(), {{"f", 1}}, kNotInBill},
        RefusalCase{"more_than_sold", mixedBill(), {{"a", 4}}, kBadQty},
        RefusalCase{"more_than_left", earlier({{"a", 2}}), {{"a", 2}}, kBadQty},
        RefusalCase{"zero_qty", mixedBill(), {{"a", 0}}, kBadQty},
        RefusalCase{"negative_qty", mixedBill(), {{"a", -1}}, kBadQty},
        RefusalCase{"not_a_number", mixedBill(), {{"a", std::nan("")}}, kBadQty},
        RefusalCase{"same_line_twice", mixedBill(), {{"a", 1}, {"a", 1}}, kBadQty},
        RefusalCase{"first_refusal_wins", mixedBill(), {{"a", 9}, {"d", 1}}, kBadQty},
        RefusalCase{"nothing_requested", mixedBill(), {}, "เลือกสินค้าและจำนวนที่ต้องการคืน"}),
    [](const auto& info) { return std::string(info.param.what); });

// VAT exemption plays no part: a service line is refused with it and without it.
TEST(ReturnableLine, GoodsWithQuantityOnly) {
  EXPECT_TRUE(returnableLine(goods("a", 10, 1)));
  EXPECT_TRUE(returnableLine(byWeight("w", 10, 0.3)));
  EXPECT_FALSE(returnableLine(goods("z", 10, 0)));
  EXPECT_FALSE(returnableLine(other("t", "svc_topup", 100, true)));
  EXPECT_FALSE(returnableLine(other("f", "svc_fee_transfer", 15, false)));
  EXPECT_FALSE(returnableLine(other("d", "_delivery", 30, false)));
}

}  // namespace
}  // namespace tamberlo
