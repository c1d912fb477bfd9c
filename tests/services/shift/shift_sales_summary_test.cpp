/*
 * Checks how a shift's sales are totalled over a fixed window from opening to now, 02:00 to 10:00
 * UTC. Two helpers build sales and their payments, and one table pairs lists of sales with the
 * summary they must give. The loop passes each case to summarizeSalesForShift and compares the
 * results for exact equality, so rounding drift fails a case.
 */
#include "services/shift/shift_sales_summary.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

const DateTime kOpened = DateTime::utc(2026, 3, 10, 2);
const DateTime kNow = DateTime::utc(2026, 3, 10, 10);

// The default time is one hour after opening, 03:00, so a sale falls inside the window unless its
// case passes another time.
Sale paid(double total, std::vector<PaymentSplit> payments, double change = 0,
          DateTime at = kOpened.add(std::chrono::hours(1))) {
  return Sale{.id = "s", .createdAt = at, .total = total, .payments = std::move(payments), .change = change};
}

PaymentSplit tender(PaymentMethod method, double amount) { return PaymentSplit{.method = method, .amount = amount}; }

TEST(ShiftSalesSummaryTest, CountsTheWindowsSalesByTender) {
  Sale voided = paid(70, {tender(PaymentMethod::cash, 70)});
  voided.status = SaleStatus::voided;
  struct Case {
    const char* name;
    std::vector<Sale> sales;
    ShiftSalesSummary expected;
  };
  // Change comes off cash even when no cash was paid: card 100 with change 20 gives cash -20 and
  // other 100, which still add up to the sale's 80. Expected fields that are left out keep their
  // defaults.
  const std::vector<Case> cases = {
      {"cash 100 paid with 500, change 400",
       {paid(100, {tender(PaymentMethod::cash, 500)}, 400)},
       {.salesTotal = 100, .salesCount = 1, .cashSales = 100}},
      {"card with change 20 takes it from cash",
       {paid(80, {tender(PaymentMethod::card, 100)}, 20)},
       {.salesTotal = 80, .salesCount = 1, .cashSales = -20, .otherSales = 100}},
      {"PromptPay, custom and split",
       {paid(60, {tender(PaymentMethod::promptPay, 30.1), tender(PaymentMethod::custom, 19.9),
                  tender(PaymentMethod::split, 10)})},
       {.salesTotal = 60, .salesCount = 1, .promptPaySales = 30.1, .otherSales = 29.9}},
      {"voided counts apart", {voided}, {.voidedCount = 1, .voidedTotal = 70}},
      {"a microsecond before opening is out",
       {paid(10, {tender(PaymentMethod::cash, 10)}, 0, kOpened.subtract(std::chrono::microseconds(1)))},
       {}},
      {"both ends are in",
       {paid(10, {tender(PaymentMethod::cash, 10)}, 0, kOpened), paid(5, {tender(PaymentMethod::cash, 5)}, 0, kNow)},
       {.salesTotal = 15, .salesCount = 2, .cashSales = 15}},
      {"a credit note counts as a sale",
       {paid(-40, {tender(PaymentMethod::cash, -40)})},
       {.salesTotal = -40, .salesCount = 1, .cashSales = -40}},
      {"satang add up exactly",
       {paid(0.1, {tender(PaymentMethod::cash, 0.1)}), paid(0.2, {tender(PaymentMethod::cash, 0.2)})},
       {.salesTotal = 0.3, .salesCount = 2, .cashSales = 0.3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShiftSalesSummary s = summarizeSalesForShift(kOpened, c.sales, kNow);
    // Adding 0.1 and 0.2 as plain doubles gives 0.30000000000000004, so an unrounded sum would
    // fail the satang case.
    EXPECT_EQ(s.salesTotal, c.expected.salesTotal);
    EXPECT_EQ(s.salesCount, c.expected.salesCount);
    EXPECT_EQ(s.cashSales, c.expected.cashSales);
    EXPECT_EQ(s.promptPaySales, c.expected.promptPaySales);
    EXPECT_EQ(s.otherSales, c.expected.otherSales);
    EXPECT_EQ(s.voidedCount, c.expected.voidedCount);
    EXPECT_EQ(s.voidedTotal, c.expected.voidedTotal);
  }
}

}  // namespace
}  // namespace tamberlo
