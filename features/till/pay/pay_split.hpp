#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/payments/payment_split.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_sheet_view.hpp"

namespace tamberlo {

// The rules of a bill paid with several tenders. Every sum is in whole
// satang: each tender was read once from its entry text and the amount due
// is rounded once, so tenders that add up to the bill cover it exactly.
namespace pay_split {

// What the pay sheet knows when it commits or confirms a split.
struct SplitContext {
  const std::vector<PayTenderLine>& tenders;
  std::optional<std::string> memberId;  // the cart's
  const std::vector<Member>& members;
  bool isOwner = false;
  bool printQrOnSlip = false;
  std::set<std::string> imageQrChannelIds;  // pictures stored on this device
};

int64_t tenderedSatang(const std::vector<PayTenderLine>& tenders);
// The amount due less the committed tenders, at least 0.
int64_t remainingSatang(int64_t dueSatang, const std::vector<PayTenderLine>& tenders);

// The cart's member in the shop's list, or none.
const Member* cartMember(const SplitContext& split);

// For the store-credit channel: a member is chosen and found, and the
// committed store credit plus `amount` stays within the balance.
std::optional<std::string> creditRefusal(const SplitContext& split, const PaymentChannel& channel, int64_t amount);

// Why the entry cannot become a tender line on a channel switch; none when
// it can (or there is nothing to commit).
std::optional<std::string> commitRefusal(const SplitContext& split, const PaymentChannel& channel, int64_t entered,
                                         int64_t remaining);

PaymentSplit splitFromChannel(const PaymentChannel& channel, int64_t satang);

// The sale a split confirmation stores, or the reason it stores none.
struct SplitSale {
  std::optional<std::string> refusal;
  std::vector<PaymentSplit> payments;
  int64_t change = 0;
  int64_t credit = 0;            // store credit used, debited once the sale is stored
  std::optional<Member> member;  // read for the store credit
  bool printPromptPayQr = false;
  CompleteSaleOptions options;
};

// The committed lines and, when above 0, the entry on the current channel.
SplitSale confirmSplit(const SplitContext& split, const PaymentChannel& current, int64_t entered, int64_t dueSatang);

}  // namespace pay_split
}  // namespace tamberlo
