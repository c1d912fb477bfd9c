/*
 * Checks how one bill is paid by several tender lines, from the amounts put in to the payments
 * stored or the Thai refusal returned. Amounts handed to the split rules are whole satang, while a
 * member's balance and the stored payments are baht in doubles, so 5000 here comes back as 50. A
 * context carries the lines already committed; confirming adds the channel and amount still being
 * entered, whereas the commit check judges one entry before it becomes a line. The last test
 * follows the lines' channels into the receipt's QR choices.
 */
#include "features/till/pay/pay_split.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/money.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "services/payments/merchant_qr.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

// Store credit is made by its own function and the other ids are looked up among the built-in
// channels. The lookup is dereferenced unchecked, so an id used in these tests has to be a
// built-in one.
PaymentChannel channel(const char* id) {
  if (std::string(id) == pay_channels::kMemberCredit) return pay_channels::memberCreditChannel();
  return *PaymentChannel::builtinById(id);
}

// The id has to stay the "m_1" that the contexts below name, or the credit cases would be refused
// for an unknown member instead of for their amounts.
Member memberWithCredit(double credit) {
  Member member;
  member.id = "m_1";
  member.phone = "0811111111";
  member.creditBalance = credit;
  return member;
}

// One row: committed lines and the current entry go in, a refusal or payments come out. A refused
// row expects no payments and leaves change and debited at 0, and the test compares those too, so
// a refusal must not carry part of a sale.
struct SplitCase {
  const char* name;
  std::vector<std::pair<const char*, int64_t>> committed;
  const char* current;
  int64_t entered;
  int64_t due;
  // In baht, unlike the satang amounts above: 69.99 is one satang short of credit lines worth
  // 7000.
  double credit;  // the member's balance
  std::optional<std::string> refusal;
  std::vector<std::pair<PaymentMethod, double>> payments;
  int64_t change = 0;
  int64_t debited = 0;
};

class PaySplitConfirm : public ::testing::TestWithParam<SplitCase> {};

// The amounts are compared as exact doubles, so a stored 0.1 must be the very value of the literal
// 0.1, with no rounding left over from a sum or a difference.
TEST_P(PaySplitConfirm, StoresTheLinesOrRefuses) {
  const SplitCase& c = GetParam();
  std::vector<PayTenderLine> tenders;
  for (const auto& [id, satang] : c.committed) tenders.push_back({channel(id), satang});
  const std::vector<Member> members{memberWithCredit(c.credit)};
  const pay_split::SplitContext split{.tenders = tenders, .memberId = std::string("m_1"), .members = members};
  const auto sale = pay_split::confirmSplit(split, channel(c.current), c.entered, c.due);
  EXPECT_EQ(sale.refusal, c.refusal);
  std::vector<std::pair<PaymentMethod, double>> payments;
  for (const auto& p : sale.payments) payments.emplace_back(p.method, p.amount);
  EXPECT_EQ(payments, c.payments);
  EXPECT_EQ(sale.change, c.change);
  EXPECT_EQ(sale.credit, c.debited);
  // Refused rows store nothing, so there is no sum to hold against the bill.
  if (!c.payments.empty()) {
    int64_t stored = 0;
    // Each payment goes back to satang before it is added: 0.1 + 0.2 in doubles is not exactly
    // 0.3, but 10 + 20 is 30.
    for (const auto& p : sale.payments) stored += bahtToSatang(p.amount);
    EXPECT_EQ(stored - sale.change, c.due) << "the stored payments less the change pay the bill exactly";
  }
}

// Transfer and store credit lines are both stored as the custom method, so the expected rows tell
// them apart only by amount and position.
const auto kCash = PaymentMethod::cash;
const auto kPromptPay = PaymentMethod::promptPay;
const auto kCustom = PaymentMethod::custom;

// An entry of 0 adds no payment: cash of 10000 on a bill of 8000 stays one line with 2000 change.
// Store credit may not exceed what is left, 12000 - 7000 = 5000, hence the "50" in that refusal
// although the balance is 500 baht. Credit lines are added up before they meet the balance: 3000 +
// 4000 = 7000 passes with 70 baht and fails with 69.99, though each line alone would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaySplitConfirm,
    ::testing::Values(
        SplitCase{"cash_then_promptpay_exact",
                  {{"cash", 5000}},
                  "promptpay",
                  7000,
                  12000,
                  0,
                  std::nullopt,
                  {{kCash, 50}, {kPromptPay, 70}}},
        SplitCase{
            "one_cash_line_above_the_bill", {{"cash", 10000}}, "cash", 0, 8000, 0, std::nullopt, {{kCash, 100}}, 2000},
        SplitCase{"ten_and_twenty_satang_pay_thirty",
                  {{"cash", 10}},
                  "transfer",
                  20,
                  30,
                  0,
                  std::nullopt,
                  {{kCash, 0.1}, {kCustom, 0.2}}},
        SplitCase{"a_card_line_is_refused",
                  {{"edc_kbank", 5000}},
                  "cash",
                  7000,
                  12000,
                  0,
                  "ยังไม่รองรับแบ่งจ่ายร่วมกับ EDC กรุณาใช้ EDC ชำระเต็มยอด",
                  {}},
        SplitCase{"the_entry_on_a_card_channel_is_refused",
                  {{"cash", 5000}},
                  "edc_scb",
                  7000,
                  12000,
                  0,
                  "ยังไม่รองรับแบ่งจ่ายร่วมกับ EDC กรุณาใช้ EDC ชำระเต็มยอด",
                  {}},
        SplitCase{"store_credit_above_the_remaining",
                  {{"cash", 7000}},
                  "member_credit",
                  8000,
                  12000,
                  500,
                  "ยอดเกินคงเหลือ 50",
                  {}},
        SplitCase{"two_credit_lines_debited_once",
                  {{"member_credit", 3000}, {"member_credit", 4000}},
                  "cash",
                  5000,
                  12000,
                  70,
                  std::nullopt,
                  {{kCustom, 30}, {kCustom, 40}, {kCash, 50}},
                  0,
                  7000},
        SplitCase{"two_credit_lines_checked_together",
                  {{"member_credit", 3000}, {"member_credit", 4000}},
                  "cash",
                  5000,
                  12000,
                  69.99,
                  "เงินเซนต์ไม่พอ (คงเหลือ 69.99)",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaySplit, CommittingStoreCreditIsLimitedToTheRemainingAndTheBalance) {
  std::vector<PayTenderLine> tenders{{channel("member_credit"), 3000}};
  const std::vector<Member> members{memberWithCredit(100)};
  const pay_split::SplitContext split{.tenders = tenders, .memberId = std::string("m_1"), .members = members};
  const PaymentChannel credit = channel("member_credit");
  // Both limits are broken, since 3000 + 8000 is above the balance of 10000 too; the refusal about
  // the remaining amount comes first.
  EXPECT_EQ(pay_split::commitRefusal(split, credit, 8000, 5000), "ยอดเกินคงเหลือ 50");
  // Exactly the remaining amount is allowed, and 3000 + 5000 = 8000 stays within the balance.
  EXPECT_EQ(pay_split::commitRefusal(split, credit, 5000, 5000), std::nullopt);
  // The committed 3000 counts: 3000 + 7001 = 10001, one satang over. The message names the whole
  // balance of 100, not the 70 still unspent.
  EXPECT_EQ(pay_split::commitRefusal(split, credit, 7001, 9000), "เงินเซนต์ไม่พอ (คงเหลือ 100)");
  // Cash is not limited: what is above the remaining becomes change.
  EXPECT_EQ(pay_split::commitRefusal(split, channel("cash"), 80000, 5000), std::nullopt);
  // An amount of 100 satang breaks neither limit, so these two contexts can be refused only for
  // the member: none chosen here, and an id that is not in the list below.
  const pay_split::SplitContext noMember{.tenders = tenders, .memberId = std::nullopt, .members = members};
  EXPECT_EQ(pay_split::commitRefusal(noMember, credit, 100, 5000), "เลือกสมาชิกก่อนใช้เงินเซนต์");
  const pay_split::SplitContext unknown{.tenders = tenders, .memberId = std::string("m_9"), .members = members};
  EXPECT_EQ(pay_split::commitRefusal(unknown, credit, 100, 5000), "ไม่พบสมาชิก");
}

// The entry is cash and the credit sits in a committed line, so confirming has to check the lines
// again. 3000 + 9000 pays the 12000 exactly, which leaves the missing member as the reason to
// refuse.
TEST(PaySplit, ConfirmingStoreCreditWithoutTheMemberIsRefused) {
  std::vector<PayTenderLine> tenders{{channel("member_credit"), 3000}};
  const std::vector<Member> members{memberWithCredit(100)};
  const pay_split::SplitContext split{.tenders = tenders, .memberId = std::nullopt, .members = members};
  EXPECT_EQ(pay_split::confirmSplit(split, channel("cash"), 9000, 12000).refusal, "เลือกสมาชิกก่อนใช้เงินเซนต์");
}

TEST(PaySplit, ReceiptQrChoicesFollowTheLinesChannels) {
  const std::string payload = PromptPayQr::buildPayload("0897654321", 1);
  const PaymentChannel merchant = channel("truemoney").copyWith({.qrPayload = payload});
  const PaymentChannel transfer = channel("transfer");
  const std::vector<Member> members;
  {
    // The lines already add up to 6000, so the cash entry of 0 below completes the sale without a
    // payment of its own. Transfer appears twice to show that its channel id is listed once.
    std::vector<PayTenderLine> tenders{{transfer, 2000}, {merchant, 3000}, {transfer, 1000}};
    const pay_split::SplitContext split{
        .tenders = tenders, .members = members, .printQrOnSlip = true, .imageQrChannelIds = {"transfer"}};
    const auto sale = pay_split::confirmSplit(split, channel("cash"), 0, 6000);
    EXPECT_EQ(sale.options.receiptImageQrChannelIds, std::vector<std::string>{"transfer"});
    EXPECT_EQ(sale.options.printTransferQr, std::optional<bool>(true));
    // The merchant's QR is made again for its own line, 3000 satang or 30 baht, and not for the
    // whole bill.
    EXPECT_EQ(sale.options.merchantReceiptQrs, std::vector<std::string>{MerchantQr::withAmount(payload, 30)});
    EXPECT_FALSE(sale.printPromptPayQr);
  }
  {
    // No picture stored on this device, and the switch off.
    std::vector<PayTenderLine> tenders{{transfer, 2000}, {channel("promptpay"), 4000}};
    const pay_split::SplitContext split{.tenders = tenders, .members = members, .printQrOnSlip = false};
    const auto sale = pay_split::confirmSplit(split, channel("cash"), 0, 6000);
    // A sale with a transfer line gets a definite false here; the next block, without such a line,
    // gets no value at all.
    EXPECT_EQ(sale.options.printTransferQr, std::optional<bool>(false));
    EXPECT_TRUE(sale.options.merchantReceiptQrs.empty());
    EXPECT_FALSE(sale.printPromptPayQr);
  }
  {
    std::vector<PayTenderLine> tenders{{channel("cash"), 2000}, {channel("promptpay"), 4000}};
    const pay_split::SplitContext split{.tenders = tenders, .members = members, .printQrOnSlip = true};
    const auto sale = pay_split::confirmSplit(split, channel("cash"), 0, 6000);
    EXPECT_EQ(sale.options.printTransferQr, std::nullopt);
    EXPECT_TRUE(sale.printPromptPayQr);
  }
}

}  // namespace
}  // namespace tamberlo
