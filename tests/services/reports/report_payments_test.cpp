/*
 * Checks how the payments of a receipt are turned into the amounts a report counts. Money handed
 * over beyond the total is taken off again, and a shortfall is shown as a payment of its own. A
 * credit note follows a separate path that leaves its payments as they were entered.
 */
#include "services/reports/report_payments.hpp"

#include <gtest/gtest.h>

#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::reportPayment;
using testing::reportSale;

// One receipt with its total and the payments entered, and the settled payments expected in the
// same order.
struct SettledCase {
  const char* name;
  double total;
  std::vector<PaymentSplit> payments;
  std::vector<ReportPayment> expected;
};

TEST(ReportSettledPaymentsTest, TakesChangeFromCashFirstThenFromTheLastOtherPayment) {
  // Cash of 500 on a total of 100 leaves 100. Card 200 and cash 200 on 300 take the extra 100 from
  // cash, though the card comes first; with two cards it comes off the last. A payment of 250 on
  // 300 adds 50 under the unspecified label. A blank label falls back to the name of the method,
  // while a label with text keeps its spaces.
  const SettledCase cases[] = {
      {"cash change", 100, {reportPayment(PaymentMethod::cash, 500)}, {{PaymentMethod::cash, "เงินสด", 100}}},
      {"card and cash",
       300,
       {reportPayment(PaymentMethod::card, 200), reportPayment(PaymentMethod::cash, 200)},
       {{PaymentMethod::card, "บัตร / EDC", 200}, {PaymentMethod::cash, "เงินสด", 100}}},
      {"two cards",
       300,
       {reportPayment(PaymentMethod::card, 200, "Visa"), reportPayment(PaymentMethod::card, 200, "  ")},
       {{PaymentMethod::card, "Visa", 200}, {PaymentMethod::card, "บัตร / EDC", 100}}},
      {"short payment",
       300,
       {reportPayment(PaymentMethod::promptPay, 250)},
       {{PaymentMethod::promptPay, "พร้อมเพย์", 250}, {PaymentMethod::custom, "ไม่ระบุ", 50}}},
      {"no payments", 80, {}, {{PaymentMethod::custom, "ไม่ระบุ", 80}}},
      {"negative counts as nothing",
       50,
       {reportPayment(PaymentMethod::cash, -20), reportPayment(PaymentMethod::custom, 50, " โอน ")},
       {{PaymentMethod::custom, " โอน ", 50}}},
      {"rounding dust dropped",
       10,
       {reportPayment(PaymentMethod::cash, 10.0000000001)},
       {{PaymentMethod::cash, "เงินสด", 10}}},
  };
  for (const SettledCase& c : cases) {
    // One line of quantity 1 priced at the total makes the sale's total equal to the case's.
    Sale sale = reportSale("s", DateTime::utc(2026, 3, 1, 3), {reportLine("p_a", "ชา", 1, c.total)});
    sale.payments = c.payments;
    const std::vector<ReportPayment> settled = reportSettledPayments(sale);
    ASSERT_EQ(settled.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < settled.size(); ++i) {
      EXPECT_EQ(settled[i].method, c.expected[i].method) << c.name;
      EXPECT_EQ(settled[i].label, c.expected[i].label) << c.name;
      EXPECT_NEAR(settled[i].amount, c.expected[i].amount, 1e-9) << c.name;
    }
  }
}

TEST(ReportSettledPaymentsTest, ACreditNoteKeepsItsPaymentsAndTheirOwnLabels) {
  Sale note = reportSale("cn", DateTime::utc(2026, 3, 1, 3), {reportLine("p_a", "ชา", -1, 40)});
  // The presence of returnInfo makes this a credit note, even with no field of it filled in.
  note.returnInfo = std::make_shared<SaleReturnInfo>();
  // The payments add up to -45 against a total of -40, and nothing is trimmed. A missing label
  // becomes the method's name, while one that is present but empty stays empty.
  note.payments = {reportPayment(PaymentMethod::cash, -40), reportPayment(PaymentMethod::card, -5, "")};
  const std::vector<ReportPayment> settled = reportSettledPayments(note);
  ASSERT_EQ(settled.size(), 2u);
  EXPECT_EQ(settled[0].label, "เงินสด");
  EXPECT_EQ(settled[0].amount, -40);
  EXPECT_EQ(settled[1].label, "");
}

}  // namespace
}  // namespace tamberlo
