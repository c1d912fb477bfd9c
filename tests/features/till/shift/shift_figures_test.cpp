/*
 * Checks the arithmetic and wording behind closing a cash shift, without any window. The tests go
 * from reading a typed amount, through comparing the count with the expected cash, to the report
 * lines and summary rows. The last one checks which sales belong to a shift. Mostly they compare
 * whole lines, so wording, number format and tone are fixed together.
 */
#include "features/till/shift/shift_close_figures.hpp"

#include <gtest/gtest.h>

#include "core/format/typed_amount.hpp"
#include "core/receipts/receipt_number.hpp"

namespace tamberlo {
namespace {

// Outer spaces and commas are dropped, and what is left must be a number as a whole: 12a gives
// nothing, not 12.
TEST(TypedAmountTest, ReadsTrimmedTextWithoutCommasAsOneNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {{"0", 0},   {" 1,500 ", 1500}, {"12.50", 12.5}, {".5", 0.5}, {"1.2.3", {}},   {"", {}},
                        {"  ", {}}, {"abc", {}},       {"12a", {}},     {"-", {}},   {"840.5", 840.5}};
  for (const Case& c : cases) EXPECT_EQ(readTypedAmount(c.text), c.value) << c.text;
  EXPECT_TRUE(typedAmountIsZero(" 0.00 "));
  EXPECT_FALSE(typedAmountIsZero("60"));
  // An empty field is not zero, which keeps "nothing typed" apart from a counted 0.
  EXPECT_FALSE(typedAmountIsZero(""));
}

TEST(ShiftCountLineTest, TheCountAgainstTheExpectedCash) {
  struct Case {
    std::optional<double> counted;
    std::optional<ShiftLine> line;
  };
  // Against an expected 850, a count of 860 is 10 over and orange, while 840.5 is 9.5 short and
  // red. No count gives no line, not a shortage of 850.
  const Case cases[] = {{std::nullopt, std::nullopt},
                        {850, ShiftLine{"ตรงยอด", ShiftTone::green}},
                        {860, ShiftLine{"เกิน 10", ShiftTone::orange}},
                        {840.5, ShiftLine{"ขาด 9.5", ShiftTone::red}},
                        {1850, ShiftLine{"เกิน 1,000", ShiftTone::orange}}};
  for (const Case& c : cases) EXPECT_EQ(countedDifferenceLine(c.counted, 850), c.line);
}

// The expected cash is 500 opening + 300 cash sales + 100 in - 50 out = 850. The sales total of
// 1234.5 plays no part, as it is not all cash.
CashShift closedShift(double counted) {
  CashShift shift;
  shift.id = "sh_1";
  shift.openedByName = "แก้ว";
  // Times are set in UTC and reported seven hours later: 01:00 prints as 08:00 and 09:30 as 16:30.
  shift.openedAt = DateTime::utc(2026, 3, 5, 1, 0);
  shift.closedAt = DateTime::utc(2026, 3, 5, 9, 30);
  shift.closedByName = "ส้ม";
  shift.openingCash = 500;
  shift.cashSales = 300;
  shift.salesTotal = 1234.5;
  shift.salesCount = 4;
  // One move has a note and the other none, to cover the report line with and without brackets.
  shift.cashMoves = {CashMove{.amount = 100, .kind = CashMoveKind::cashIn, .note = "แลกเหรียญ"},
                     CashMove{.amount = 50, .kind = CashMoveKind::cashOut}};
  shift.closingCashCounted = counted;
  return shift;
}

TEST(ShiftReportLinesTest, TheReportListsTheShiftAndItsSignedDifference) {
  const auto lines = shiftReportLines(closedShift(860), DateTime::utc(2026, 3, 5, 10, 0));
  // The totals in and out come first, then each move in grey. The difference is 860 - 850 = +10
  // and red: in this report a surplus is red too, unlike the orange of the count line.
  const std::vector<ShiftLine> expected = {
      {"เปิด: 05/03/2026 08:00 · แก้ว"},
      {"ปิด: 05/03/2026 16:30 · ส้ม"},
      {"ยอดขาย 1,234.5 · 4 บิล"},
      {"ใส่เข้า 100"},
      {"เบิกออก 50"},
      {"· ใส่ 100 (แลกเหรียญ)", ShiftTone::grey},
      {"· เบิก 50", ShiftTone::grey},
      {"เงินสดที่ควรมี 850"},
      {"นับได้ 860"},
      {"ผลต่าง: +10", ShiftTone::red},
  };
  EXPECT_EQ(lines, expected);
  // 840.5 - 850 = -9.5. The difference is the last line, so `back` reaches it.
  EXPECT_EQ(shiftReportLines(closedShift(840.5), {}).back(), (ShiftLine{"ผลต่าง: -9.5", ShiftTone::red}));
  EXPECT_EQ(shiftReportLines(closedShift(850), {}).back(), (ShiftLine{"ผลต่าง: ตรงยอด", ShiftTone::green}));
}

TEST(ShiftSummaryRowsTest, OptionalRowsShowOnlyWithTheirFigures) {
  CashShift shift;
  shift.openingCash = 500;
  // No voided bills and no cash moves, so just the seven fixed rows appear. The expected cash
  // passed in is 500 + 100 = 600.
  const ShiftSalesSummary quiet{.salesTotal = 100, .salesCount = 1, .cashSales = 100};
  std::vector<std::string> labels;
  for (const auto& [label, value] : shiftSummaryRows(shift, quiet, 600)) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"เงินตั้งต้น", "ยอดขายทั้งกะ", "จำนวนบิล", "รับเงินสด", "พร้อมเพย์", "ช่องทางอื่น",
                                              "เงินสดที่ควรมี"}));
  shift.cashMoves = {CashMove{.amount = 100, .kind = CashMoveKind::cashIn},
                     CashMove{.amount = 50, .kind = CashMoveKind::cashOut}};
  // Now all three optional rows have figures: 7 + 3 = 10 rows. They sit at 6 to 8, after the sales
  // rows and before the expected cash, which is 500 + 100 - 50 = 550.
  const ShiftSalesSummary busy{.salesCount = 2, .voidedCount = 1, .voidedTotal = 70};
  const auto rows = shiftSummaryRows(shift, busy, 550);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[2].second, "2");
  // The number of voided bills, then their total.
  EXPECT_EQ(rows[6], (std::pair<std::string, std::string>{"บิลยกเลิก", "1 · 70"}));
  EXPECT_EQ(rows[7], (std::pair<std::string, std::string>{"ใส่เข้ากะ", "+100"}));
  EXPECT_EQ(rows[8], (std::pair<std::string, std::string>{"เบิกออก", "-50"}));
}

// The drawer took every bill this till sold in the window, whichever shop
// was signed in; another till's bills stay out.
TEST(ShiftOwnSalesTest, OnlyThisStationsBillsOfTheWindowCountForEveryShop) {
  const DateTime opened = DateTime::utc(2026, 3, 5, 1, 0);
  const DateTime now = DateTime::utc(2026, 3, 5, 9, 0);
  KeyedRows<SaleRow> rows;
  // Each sale is paid wholly in cash, so the cash and sales totals must come out equal. The key
  // joins shop and id.
  auto add = [&](std::string id, std::string receipt, DateTime at, double cash, std::string shop = "s1") {
    Sale sale;
    sale.id = id;
    sale.storeId = shop;
    sale.receiptNo = std::move(receipt);
    sale.createdAt = at;
    sale.total = cash;
    sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = cash}};
    rows.set(SaleKey::of(shop, id), std::make_shared<const Sale>(sale));
  };
  const DateTime during = DateTime::utc(2026, 3, 5, 3, 0);
  // The last argument of `fromDay` is the station: 4 is this till, 5 the other one.
  add("a", ReceiptNumber::fromDay(during, 1, 4).text(), during, 100);
  add("b", ReceiptNumber::fromDay(during, 1, 5).text(), during, 1000);  // the other till's drawer
  add("c", "CN-260305-0001", during, -30);                              // a credit note has no station
  add("d", ReceiptNumber::fromDay(during, 2, 4).text(), opened.subtract(std::chrono::minutes(1)), 7);
  add("e", ReceiptNumber::fromDay(during, 3, 4).text(), during, 40, "s2");   // another shop sold at this till
  add("g", ReceiptNumber::fromDay(during, 5, 5).text(), during, 400, "s2");  // and at the other till
  // Sold at the very moment of opening, which still counts, while the bill one minute earlier does
  // not.
  add("f", ReceiptNumber::fromDay(during, 4, 4).text(), opened, 5);
  CashShift shift;
  shift.storeId = "s1";
  shift.openedAt = opened;
  // The shift names shop s1, yet the sale of s2 at station 4 is counted as well.
  const ShiftSalesSummary summary = summarizeOwnSales(shift, rows, TillStationTimeline(4), now);
  // Bills a, c, e and f count: 100 - 30 + 40 + 5 = 115. The credit note lowers the total but still
  // adds one to the number of bills.
  EXPECT_EQ(summary.salesCount, 4);
  EXPECT_DOUBLE_EQ(summary.cashSales, 115);
  EXPECT_DOUBLE_EQ(summary.salesTotal, 115);
  EXPECT_FALSE(soldAtStation(**rows.find(SaleKey::of("s1", "b")), 4));
  EXPECT_TRUE(soldAtStation(**rows.find(SaleKey::of("s1", "b")), 5));
}

}  // namespace
}  // namespace tamberlo
