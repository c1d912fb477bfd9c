/*
 * Pins down the arithmetic and texts behind the sales overview, without widgets or loops. Small
 * builders make lines, bills and shared lists, and figuresOf runs them through
 * computeSalesOverview with fixed defaults. Other tests call the helpers for margin, line cost,
 * time buckets, payments and top products directly, so a failure points at one rule.
 */
#include "features/admin/reports/sales/sales_overview_figures.hpp"

#include <gtest/gtest.h>

#include "domain/models/sale/sale_return_info.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

constexpr const char* kFigureShop = "0812223333";

// A shop-time moment (UTC+7) as an instant.
DateTime shopTime(int year, int month, int day, int hour = 10, int minute = 0) {
  // Subtracting seven hours turns shop time into UTC. The default 10:00 is 03:00 UTC on the same
  // date, so bills made without an hour keep their day in both zones.
  return DateTime::utc(year, month, day, hour, minute).subtract(std::chrono::hours(7));
}

// The product id doubles as the name, and a unit cost of 0 leaves the line without a cost of its
// own, which sends resolveLineCost to its fallbacks.
CartLine figureLine(const std::string& productId, double qty, double unitPrice, double unitCost = 0) {
  CartLine line;
  line.productId = productId;
  line.name = productId;
  line.qty = qty;
  line.unitPrice = unitPrice;
  line.unitCost = unitCost;
  return line;
}

// Totals and the single cash payment follow from the lines, so a negative quantity gives a bill
// with a negative total, as the credit note test needs.
Sale figureSale(const std::string& id, DateTime at, std::vector<CartLine> lines) {
  Sale sale = testing::sampleSale(id, kFigureShop);
  sale.createdAt = at;
  sale.lines = std::move(lines);
  double total = 0;
  for (const CartLine& line : sale.lines) total += line.lineAmount();
  sale.subtotal = total;
  sale.total = total;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = total}};
  sale.cloudSynced = true;
  return sale;
}

ReportSalesList figureList(std::vector<Sale> sales) {
  auto rows = std::make_shared<std::vector<SaleRow>>();
  for (Sale& sale : sales) rows->push_back(std::make_shared<const Sale>(std::move(sale)));
  return rows;
}

// By default the period is March 2026 and now is 23:00 on the 31st, late enough that the bills in
// these tests are not in the future.
SalesOverviewFigures figuresOf(std::vector<Sale> sales, ReportPeriod period = ReportPeriod::month({2026, 3, 1}),
                               double approx = 80, ReportCatalogFacts costs = {}) {
  return computeSalesOverview({.sales = figureList(std::move(sales)),
                               .period = period,
                               .costs = std::make_shared<const ReportCatalogFacts>(std::move(costs)),
                               .approxCostPercent = approx,
                               .now = shopTime(2026, 3, 31, 23)});
}

// The top-up bill has only a service line, so it adds 300 to service but nothing to bills, sales
// or cost. It still counts as an active sale, which is why activeSales is 2 while bills is 1.
TEST(SalesOverviewFiguresTest, AServiceOnlyBillIsNoBillButItsAmountIsInTheServiceNote) {
  Sale goods = figureSale("g", shopTime(2026, 3, 2), {figureLine("p_a", 1, 100, 60)});
  Sale topUp = figureSale("t", shopTime(2026, 3, 3), {figureLine("svc_topup", 1, 300)});
  Sale voided = figureSale("v", shopTime(2026, 3, 4), {figureLine("p_a", 1, 100, 60)});
  voided.status = SaleStatus::voided;
  const SalesOverviewFigures f = figuresOf({goods, topUp, voided});
  EXPECT_EQ(f.bills, 1);
  EXPECT_DOUBLE_EQ(f.sales, 100);
  EXPECT_DOUBLE_EQ(f.service, 300);
  EXPECT_DOUBLE_EQ(f.cost, 60);
  EXPECT_EQ(f.voided, 1);  // only the card's label changes
  EXPECT_EQ(f.activeSales, 2);
}

TEST(SalesOverviewFiguresTest, MarginAndCostFallbacks) {
  // Margin is profit over sales: (100 − 150) / 100 is −50 percent and (200 − 150) / 200 is 25
  // percent. With no sales there is nothing to divide by, so a dash is shown.
  EXPECT_EQ(overviewMargin(0, 0), "-");
  EXPECT_EQ(overviewMargin(100, 150), "-50.0%");
  EXPECT_EQ(overviewMargin(200, 150), "25.0%");
  ReportCatalogFacts costs{{"p_known", {30}}, {"p_free", {0}}};
  CartLine own = figureLine("p_known", 2, 100, 45);
  CartLine catalogue = figureLine("p_known", 2, 100);
  CartLine gone = figureLine("p_gone", 2, 100);
  CartLine basis = figureLine("p_gone", 2, 100);
  basis.costBasisUnitPrice = 50;
  // The line's own cost wins over the catalogue: 2 × 45 = 90 although the catalogue says 30.
  // Without it the catalogue gives 2 × 30 = 60, and an unknown product takes 80 percent of 2 ×
  // 100, which is 160.
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, own, 80), 90);
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, catalogue, 80), 60);
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, gone, 80), 160);
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, figureLine("p_free", 2, 100), 80), 160);  // a cost of 0 is no cost
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, gone, 150), 200);                         // above 100 counts as 100
  // The percentage applies to the basis price when the line has one, so 80 percent of 2 × 50 gives
  // 80 and not 160.
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, basis, 80), 80);
  // A service line costs nothing, even though the percentage could have been applied to its price.
  EXPECT_DOUBLE_EQ(resolveLineCost(costs, figureLine("svc_fee_x", 1, 20), 80), 0);
}

TEST(SalesOverviewFiguresTest, ACreditNoteLowersTheSumsAndReturnsOnlyRestockedCost) {
  Sale sold = figureSale("s", shopTime(2026, 3, 2), {figureLine("p_a", 2, 100, 60)});
  CartLine back = figureLine("p_a", -1, 100, 60);
  back.lineId = "l1";
  CartLine kept = figureLine("p_b", -1, 50, 30);
  kept.lineId = "l2";
  Sale note = figureSale("n", shopTime(2026, 3, 3), {back, kept});
  auto info = std::make_shared<SaleReturnInfo>();
  // Only l1 went back on the shelf. Sales drop by both lines, 100 + 50, but cost drops only by the
  // 60 of l1; the 30 of l2 stays spent. The note itself counts as a bill.
  info->restockLineIds = {"l1"};
  note.returnInfo = info;
  const SalesOverviewFigures f = figuresOf({note, sold});
  EXPECT_EQ(f.bills, 2);
  EXPECT_DOUBLE_EQ(f.sales, 200 - 150);
  EXPECT_DOUBLE_EQ(f.cost, 120 - 60);
}

TEST(SalesOverviewFiguresTest, CashDifferenceTexts) {
  // No value and a difference of zero are separate cases: the first gives a dash, the second says
  // that the cash matches. Other amounts carry a sign, with thousands grouped and no trailing
  // zeros.
  EXPECT_EQ(overviewCashDifference(std::nullopt), "-");
  EXPECT_EQ(overviewCashDifference(0.0), "ตรงยอด");
  EXPECT_EQ(overviewCashDifference(12.5), "+12.5");
  EXPECT_EQ(overviewCashDifference(-1200.0), "-1,200");
}

TEST(SalesOverviewFiguresTest, BucketsAreFilledUpTo91Days) {
  const ReportPeriod fourteen({2026, 3, 1}, {2026, 3, 14}, "month");
  EXPECT_EQ(overviewSalesByPeriod({}, fourteen).size(), 14u);
  const auto bill = figureList({figureSale("a", shopTime(2026, 1, 5), {figureLine("p_a", 1, 10)})});
  // Both ends are included: 31 + 28 + 31 + 1 makes 91 days, the longest period in which empty days
  // still get a bucket. One day more, or all time, leaves only days that have bills.
  const ReportPeriod days91({2026, 1, 1}, {2026, 4, 1});
  const ReportPeriod days92({2026, 1, 1}, {2026, 4, 2});
  EXPECT_EQ(overviewSalesByPeriod(*bill, days91).size(), 91u);
  const auto long92 = overviewSalesByPeriod(*bill, days92);
  ASSERT_EQ(long92.size(), 1u);
  EXPECT_EQ(long92.front().bucket.date, (CivilDate{2026, 1, 5}));
  EXPECT_EQ(overviewSalesByPeriod(*bill, ReportPeriod::allTime()).size(), 1u);
}

TEST(SalesOverviewFiguresTest, ADayHasTwentyFourHoursAndABillAt2359IsInTheLast) {
  const ReportPeriod day({2026, 3, 5}, {2026, 3, 5}, "day");
  const auto bills = figureList({figureSale("late", shopTime(2026, 3, 5, 23, 59), {figureLine("p_a", 1, 10)})});
  const auto hours = overviewSalesByPeriod(*bills, day);
  // A one-day period is split by hour, so the index equals the shop hour and 23:59 falls into the
  // last bucket, 23. The end of that bucket is written as 24:00, not 00:00.
  ASSERT_EQ(hours.size(), 24u);
  EXPECT_EQ(hours.back().bills, 1);
  EXPECT_EQ(overviewBucketDetail(day, hours.back().bucket), "23:00 – 24:00");
  EXPECT_EQ(overviewBucketDetail(day, hours[9].bucket), "09:00 – 10:00");
  EXPECT_EQ(overviewBucketSubLabel(day, hours[9].bucket), "");
  const ReportPeriod month = ReportPeriod::month({2026, 3, 1});
  EXPECT_EQ(overviewBucketDetail(month, ChartBucket{{2026, 3, 2}}), "Mon 2/3");
}

TEST(SalesOverviewFiguresTest, PaymentsAreKeyedByMethodAndLabelAndCountABillOncePerKey) {
  Sale mixed = figureSale("m", shopTime(2026, 3, 2), {figureLine("p_a", 1, 150)});
  mixed.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 100},
                    PaymentSplit{.method = PaymentMethod::promptPay, .amount = 50, .label = "พร้อมเพย์"}};
  Sale twoCash = figureSale("c", shopTime(2026, 3, 3), {figureLine("p_a", 1, 30)});
  twoCash.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 10},
                      PaymentSplit{.method = PaymentMethod::cash, .amount = 20}};
  // Cash sums to 100 + 10 + 20 = 130 over two bills, because the two cash payments in twoCash
  // share a key and count their bill once. The mixed bill counts under both of its keys.
  const auto pays = overviewSalesByPayment(*figureList({mixed, twoCash}));
  ASSERT_EQ(pays.size(), 2u);
  EXPECT_EQ(pays[0].method, PaymentMethod::cash);
  EXPECT_DOUBLE_EQ(pays[0].total, 130);
  EXPECT_EQ(pays[0].bills, 2);
  EXPECT_EQ(pays[0].colour, 0xFFC51436u);
  EXPECT_EQ(pays[1].label, "พร้อมเพย์");
  EXPECT_EQ(pays[1].bills, 1);
  EXPECT_EQ(pays[1].colour, 0xFF2563EBu);
}

TEST(SalesOverviewFiguresTest, TopProductsGroupLinesAndTakeTheNewestName) {
  CartLine newer = figureLine("p_a", 1, 100);
  newer.name = "ชื่อใหม่";
  CartLine older = figureLine("p_a", 2, 90);
  older.name = "ชื่อเก่า";
  std::vector<Sale> sales{figureSale("n", shopTime(2026, 3, 3), {newer, figureLine("p_a", 1, 100)}),
                          figureSale("o", shopTime(2026, 3, 2), {older})};
  // Nine more products make ten in all, two more than the list of eight can hold. Their revenues
  // run from 1 to 9, far below p_a.
  for (int i = 0; i < 9; ++i)
    sales.push_back(
        figureSale("x" + std::to_string(i), shopTime(2026, 3, 1), {figureLine("p_" + std::to_string(i), 1, i + 1)}));
  const auto top = overviewTopProducts(*figureList(sales));
  ASSERT_EQ(top.size(), 8u);
  // The newest bill comes first in the list, and the name is taken from its first line, although
  // its second line carries another. Quantity is 1 + 1 + 2 = 4 and revenue 100 + 100 + 180 = 380.
  EXPECT_EQ(top[0].name, "ชื่อใหม่");
  EXPECT_DOUBLE_EQ(top[0].qty, 4);
  EXPECT_DOUBLE_EQ(top[0].revenue, 380);
}

TEST(SalesOverviewFiguresTest, TheOpenShiftSumsThePeriodSalesSinceItOpened) {
  Sale before = figureSale("b", shopTime(2026, 3, 2, 8), {figureLine("p_a", 1, 50)});
  Sale after = figureSale("a", shopTime(2026, 3, 2, 10), {figureLine("p_a", 1, 70)});
  // Built by hand because figuresOf has no parameter for the shift. It opened at 09:00, so the
  // 08:00 bill belongs to the period but not to the shift, and only the 70 from 10:00 is counted
  // as its cash.
  SalesOverviewInputs inputs{.sales = figureList({after, before}),
                             .period = ReportPeriod::month({2026, 3, 1}),
                             .openShiftAt = shopTime(2026, 3, 2, 9),
                             .now = shopTime(2026, 3, 2, 12)};
  const SalesOverviewFigures f = computeSalesOverview(inputs);
  ASSERT_TRUE(f.openShift);
  EXPECT_EQ(f.openShift->salesCount, 1);
  EXPECT_DOUBLE_EQ(f.openShift->cashSales, 70);
}

}  // namespace
}  // namespace tamberlo
