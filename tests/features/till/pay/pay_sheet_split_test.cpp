/*
 * Pays one bill with several tenders and follows them from the keypad to the stored sale.
 * Switching channel turns the current entry into a tender line, and the entry still being typed
 * shows as the last line of the view. Entries and stored payments are in baht while the view's
 * lines are in whole satang, so sums can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "domain/models/common/money.hpp"
#include "tests/features/till/pay_sheet_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;

// Keeps the channel id and the satang of each line, in the order of the view. The uncommitted
// entry is among them: 50 typed under cash comes out as {"cash", 5000}.
std::vector<std::pair<std::string, int64_t>> tendersOf(const PaySheet& sheet) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& line : sheet.view().tenderLines) out.emplace_back(line.channel.id, line.satang);
  return out;
}

// Bill 120 for a member with 200 of store credit: credit 30 and 40, then
// PromptPay 20 removed again, then cash for the rest.
TEST(PaySheetSplit, CommitsOnSwitchRemovesAndStoresTheLinesDebitingCreditOnce) {
  PaySheetWorld w;
  w.memberOf("m_1", "สมศรี ใจดี", "0811111111", 200);
  w.cartOf(120);
  w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
  w.open();

  w.click("pay_channel_member_credit");
  EXPECT_TRUE(tendersOf(*w.sheet).empty()) << "an empty entry commits nothing";
  w.keypadDigits("30");
  w.click("pay_channel_cash");
  w.click("pay_channel_member_credit");
  w.keypadDigits("40");
  w.click("pay_channel_promptpay");
  w.keypadDigits("20");
  w.click("pay_channel_cash");
  EXPECT_EQ(w.sheet->input(), "");
  w.keypadDigits("50");
  using Lines = std::vector<std::pair<std::string, int64_t>>;
  EXPECT_EQ(tendersOf(*w.sheet),
            (Lines{{"member_credit", 3000}, {"member_credit", 4000}, {"promptpay", 2000}, {"cash", 5000}}));
  // The number in the button's name is the line's position from zero: 2 is the PromptPay 20, 3 is
  // the cash still being typed.
  ASSERT_NE(w.find<QWidget>("pay_remove_tender_2"), nullptr);
  EXPECT_EQ(w.find<QWidget>("pay_remove_tender_3"), nullptr) << "the entry's line has no remove button";
  w.harness.savePng("pay_sheet_split_1280x720");

  // With 30, 40 and 20 taken, 30 of the 120 is left and the typed 50 is 20 too much. Without the
  // 20 exactly 50 is left, hence the change of 0 below.
  w.click("pay_remove_tender_2");
  EXPECT_EQ(w.sheet->input(), "50") << "the entry is what now remains";
  w.click("confirm_pay_button");
  w.stepUntil([&] { return w.sheet->done(); });
  ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
  const auto sales = w.stored();
  ASSERT_EQ(sales.size(), 1u);
  std::vector<std::pair<PaymentMethod, double>> payments;
  for (const auto& p : sales[0].payments) payments.emplace_back(p.method, p.amount);
  EXPECT_EQ(payments, (std::vector<std::pair<PaymentMethod, double>>{
                          {PaymentMethod::custom, 30}, {PaymentMethod::custom, 40}, {PaymentMethod::cash, 50}}));
  EXPECT_EQ(sales[0].payments[0].label, std::optional<std::string>("เงินเซนต์"));
  EXPECT_DOUBLE_EQ(sales[0].change, 0);
  w.step(0ms);
  // 200 less the credit tenders of 30 and 40 is 130, and a single history entry covers both.
  EXPECT_DOUBLE_EQ(w.member("m_1").creditBalance, 130);
  EXPECT_EQ(w.hub.memberCreditHistoryProvider.value().size(), 1u);
}

// Tenders of 0.10 and 0.20 pay a bill of 0.30 exactly: no change anywhere.
TEST(PaySheetSplit, TenAndTwentySatangPayThirtyOnThePhoneWithNoChange) {
  PaySheetWorld w({390, 844});
  w.memberOf("m_1", "สมศรี ใจดี", "0811111111");
  w.cartOf(0.3);
  w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
  w.open();
  ASSERT_EQ(bahtToSatang(w.sheet->billTotal()), 30);
  w.keypadDigits("0.1");
  // Changing channel commits the 0.1 as the first tender and leaves 0.2 to pay.
  w.select("transfer");
  w.keypadDigits("0.2");
  EXPECT_EQ(w.find<QLabel>("pay_change_line")->text(), "คงเหลือ 0");
  w.harness.savePng("pay_sheet_split_390x844");
  w.key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
  w.stepUntil([&] { return w.sheet->done(); });
  ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
  const Sale sale = w.stored().at(0);
  // Summed as integers, 10 and 20 make 30. As doubles 0.1 + 0.2 comes out slightly above 0.3,
  // which would not compare equal.
  int64_t paid = 0;
  for (const auto& p : sale.payments) paid += bahtToSatang(p.amount);
  EXPECT_EQ(paid, 30);
  EXPECT_DOUBLE_EQ(sale.change, 0);
  EXPECT_EQ(w.sheet->change(), std::optional<double>(0));
}

}  // namespace
}  // namespace tamberlo
