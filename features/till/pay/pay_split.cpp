/*
 * Decides how several tenders settle one bill: what is left, which amounts are refused, and the
 * payments, change and receipt QRs of the final sale. It keeps no state and works on the
 * SplitContext it is given. Sums and comparisons are in whole satang, with baht used for texts and
 * results. commitRefusal() judges one amount while the bill is being split; confirmSplit() later
 * judges all lines together.
 */
#include "features/till/pay/pay_split.hpp"

#include <algorithm>

#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "domain/models/common/money.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "services/payments/merchant_qr.hpp"

namespace tamberlo::pay_split {
namespace {

bool isCredit(const PaymentChannel& channel) { return channel.id == pay_channels::kMemberCredit; }

int64_t creditSatang(const std::vector<PayTenderLine>& lines) {
  int64_t sum = 0;
  for (const auto& line : lines) {
    if (isCredit(line.channel)) sum += line.satang;
  }
  return sum;
}

std::string overRemaining(int64_t remaining) { return "ยอดเกินคงเหลือ " + formatDisplayMoney(satangToBaht(remaining)); }

std::string creditShort(const Member& member) {
  return "เงินเซนต์ไม่พอ (คงเหลือ " + formatSlipMoney(member.creditBalance) + ")";
}

// The receipt-QR choices of the lines' channels.
void chooseReceiptQrs(const SplitContext& split, const std::vector<PayTenderLine>& lines, SplitSale& sale) {
  std::vector<std::string> imageIds;
  bool anyPayload = false;
  bool anyPromptPay = false;
  for (const auto& line : lines) {
    const PaymentChannel& channel = line.channel;
    // Two tenders on the same channel list its picture once.
    if (pay_channels::canUseImageQr(channel, split.isOwner) &&
        std::find(imageIds.begin(), imageIds.end(), channel.id) == imageIds.end()) {
      imageIds.push_back(channel.id);
    }
    anyPayload = anyPayload || !channel.qrPayload.empty();
    anyPromptPay = anyPromptPay || channel.kind == PaymentChannelKind::promptPay;
  }
  // The PromptPay QR is printed for a PromptPay line, and also when no line has a QR of its own,
  // as on a cash-only bill. Both need the slip option on.
  sale.printPromptPayQr = (anyPromptPay || (imageIds.empty() && !anyPayload)) && split.printQrOnSlip;
  if (split.printQrOnSlip) {
    for (const auto& line : lines) {
      if (line.channel.qrPayload.empty() || line.channel.id == pay_channels::kTransfer) continue;
      // Each line gets a QR for its own share, not for the bill total.
      sale.options.merchantReceiptQrs.push_back(MerchantQr::withAmount(line.channel.qrPayload, line.amount()));
    }
  }
  if (!imageIds.empty()) {
    bool stored = false;
    // One stored picture among the channels is enough to turn printing on.
    for (const auto& id : imageIds) stored = stored || split.imageQrChannelIds.count(id) > 0;
    sale.options.printTransferQr = split.printQrOnSlip && stored;
  }
  sale.options.receiptImageQrChannelIds = std::move(imageIds);
}

}  // namespace

int64_t tenderedSatang(const std::vector<PayTenderLine>& tenders) {
  int64_t sum = 0;
  for (const auto& tender : tenders) sum += tender.satang;
  return sum;
}

int64_t remainingSatang(int64_t dueSatang, const std::vector<PayTenderLine>& tenders) {
  // An overpaid bill has 0 remaining, never a negative amount.
  return std::max<int64_t>(0, dueSatang - tenderedSatang(tenders));
}

// The result points into split.members, so it must not be kept longer than split.
const Member* cartMember(const SplitContext& split) {
  if (!split.memberId || split.memberId->empty()) return nullptr;
  for (const auto& member : split.members) {
    if (member.id == *split.memberId) return &member;
  }
  return nullptr;
}

std::optional<std::string> creditRefusal(const SplitContext& split, const PaymentChannel& channel, int64_t amount) {
  if (!isCredit(channel)) return std::nullopt;
  if (!split.memberId || split.memberId->empty()) return "เลือกสมาชิกก่อนใช้เงินเซนต์";
  const Member* member = cartMember(split);
  if (!member) return "ไม่พบสมาชิก";
  // Credit already committed counts too: with a balance of 100 baht and 60 committed, another 50
  // makes 110 and is refused.
  if (creditSatang(split.tenders) + amount > bahtToSatang(member->creditBalance)) return creditShort(*member);
  return std::nullopt;
}

std::optional<std::string> commitRefusal(const SplitContext& split, const PaymentChannel& channel, int64_t entered,
                                         int64_t remaining) {
  if (entered <= 0) return std::nullopt;
  // Only member credit is held to the remainder. Cash of 100 against 80 remaining passes, and the
  // extra 20 comes out as change.
  if (isCredit(channel) && entered > remaining) return overRemaining(remaining);
  return creditRefusal(split, channel, entered);
}

PaymentSplit splitFromChannel(const PaymentChannel& channel, int64_t satang) {
  const double amount = satangToBaht(satang);
  switch (channel.kind) {
    case PaymentChannelKind::cash:
      return {.method = PaymentMethod::cash, .amount = amount};
    case PaymentChannelKind::promptPay:
      return {.method = PaymentMethod::promptPay, .amount = amount};
    case PaymentChannelKind::edc:
      return {.method = PaymentMethod::card, .amount = amount, .label = channel.name};
    case PaymentChannelKind::custom:
      break;
  }
  // Custom channels share one method, so the label is what tells them apart in the sale.
  return {.method = PaymentMethod::custom, .amount = amount, .label = channel.name};
}

// Treats the typed amount as one more line, without the need to commit it first. With 500 baht
// due, 300 committed and 250 cash typed, the lines sum to 550 and the change is 50.
SplitSale confirmSplit(const SplitContext& split, const PaymentChannel& current, int64_t entered, int64_t dueSatang) {
  SplitSale sale;
  std::vector<PayTenderLine> lines = split.tenders;
  if (entered > 0) {
    const int64_t remaining = remainingSatang(dueSatang, split.tenders);
    if (isCredit(current) && entered > remaining) {
      sale.refusal = overRemaining(remaining);
      return sale;
    }
    // The single equals sign is intended: it stores the refusal and tests it in one step.
    if ((sale.refusal = creditRefusal(split, current, entered))) return sale;
    lines.push_back({current, entered});
  }
  // Looks at committed lines as well as the typed one, so a single EDC line refuses the whole
  // split.
  for (const auto& line : lines) {
    if (line.channel.kind == PaymentChannelKind::edc) {
      sale.refusal = "ยังไม่รองรับแบ่งจ่ายร่วมกับ EDC กรุณาใช้ EDC ชำระเต็มยอด";
      return sale;
    }
  }
  // Credit is checked again over all lines, because the member or the balance may have changed
  // since the tenders were committed.
  const int64_t credit = creditSatang(lines);
  if (credit > 0) {
    const Member* member = cartMember(split);
    if (!member) {
      sale.refusal = "เลือกสมาชิกก่อนใช้เงินเซนต์";
      return sale;
    }
    if (credit > bahtToSatang(member->creditBalance)) {
      sale.refusal = creditShort(*member);
      return sale;
    }
    // Set only after the last refusal, and as a copy, so the sale does not depend on split's
    // lifetime.
    sale.member = *member;
  }
  // A shortfall gives 0 change.
  sale.change = std::max<int64_t>(0, tenderedSatang(lines) - dueSatang);
  sale.credit = credit;
  for (const auto& line : lines) sale.payments.push_back(splitFromChannel(line.channel, line.satang));
  chooseReceiptQrs(split, lines, sale);
  return sale;
}

}  // namespace tamberlo::pay_split
