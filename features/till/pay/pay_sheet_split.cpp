// A bill paid with several tenders.
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_order_page.hpp"
#include "features/till/pay/pay_sheet.hpp"

namespace tamberlo {

// Gathers the sheet's current data for the pay_split functions. It is built anew for each call, so
// a changed member or tender list counts at once.
pay_split::SplitContext PaySheet::splitContext() const {
  TillProviders& hub = services_.hub;
  return pay_split::SplitContext{.tenders = tenders_,
                                 .memberId = hub.tillCartProvider().state().memberId,
                                 .members = hub.membersProvider.value(),
                                 .isOwner = isOwner(),
                                 .printQrOnSlip = printQrOnSlip_,
                                 .imageQrChannelIds = imageQrChannelIds_};
}

int64_t PaySheet::remainingSatang() const { return pay_split::remainingSatang(bahtToSatang(billTotal()), tenders_); }

// Returns false only on a refusal, whose text becomes the message. An empty entry returns true and
// adds no tender.
bool PaySheet::tryCommitCurrentTender(int64_t remaining) {
  const PaymentChannel channel = currentChannel();
  const int64_t entered = entry_.satang();
  if (auto refusal = pay_split::commitRefusal(splitContext(), channel, entered, remaining)) {
    message_ = refusal;
    return false;
  }
  if (entered > 0) tenders_.push_back({channel, entered});
  return true;
}

// Offers the new remainder as the entry, replacing what was typed. With 500 baht due and tenders
// of 200 and 100, removing the 200 puts 400 in the entry. When nothing remains, the entry is left
// alone.
void PaySheet::removeTender(int index) {
  tap();
  if (index < 0 || index >= static_cast<int>(tenders_.size())) return;
  tenders_.erase(tenders_.begin() + index);
  message_.reset();
  if (const int64_t rest = remainingSatang(); rest > 0) entry_.set(satangToBaht(rest));
  changed();
}

// Turns the split into the till's form and notes any member credit to take. The debit is written
// only for an accepted split: confirmSplit() sets the member after its last refusal, so a refused
// one leaves debit untouched.
TillTenders PaySheet::splitTenders(int64_t dueSatang, const PendingDebit& debit) const {
  pay_split::SplitSale split = pay_split::confirmSplit(splitContext(), currentChannel(), entry_.satang(), dueSatang);
  if (split.credit > 0 && split.member) {
    const auto memberName = services_.hub.tillCartProvider().state().memberName;
    const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
    // Debited only once the sale is stored.
    *debit =
        CreditDebit{.member = *split.member,
                    .amount = split.credit,
                    .reason = "ชำระบิลหลายช่องทาง",
                    .body = name.empty() ? "ตัดเงินเซนต์สมาชิก (หลายช่องทาง)" : "ตัดเงินเซนต์ · " + name + " (หลายช่องทาง)"};
  }
  return TillTenders{.refusal = std::move(split.refusal),
                     .payments = std::move(split.payments),
                     .change = satangToBaht(split.change),
                     .printPromptPayQr = split.printPromptPayQr,
                     .options = std::move(split.options)};
}

Future<void> PaySheet::openOrderDetails() {
  // The details page asks for the view through this pointer, which turns null if the sheet is
  // destroyed first; the page then gets no view.
  QPointer<PaySheet> self(this);
  auto closed = openPayOrderPage(
      this, services_.hub, services_.images,
      [self]() -> std::optional<PaySheetView> { return self ? std::optional(self->view()) : std::nullopt; }, actions());
  co_await closed;
}

}  // namespace tamberlo
