// The pay sheet's handlers of its controls: the amount entry, the channel,
// the split tenders, the discount and coupon; the flows they start are its
// collaborators'.
#include "core/format/display_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_discount_dialogs.hpp"
#include "features/till/pay/pay_order_page.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

Future<void> PaySheet::confirm() { return confirmation_.confirm(); }
bool PaySheet::onHardwareKey(QKeyEvent* event) { return keys_.onHardwareKey(event); }
Future<void> PaySheet::openPromptPayQrAgain() { return qr_.openPromptPayQrAgain(); }
Future<void> PaySheet::openTransferQr() { return qr_.openTransferQr(); }
Future<void> PaySheet::pickMember() { return members_.pickMember(); }
void PaySheet::clearMember() { members_.clearMember(); }
Future<void> PaySheet::showMemberJoinQr() { return members_.showMemberJoinQr(); }
Future<void> PaySheet::printSelectedMemberCard() { return members_.printSelectedMemberCard(); }

void PaySheet::appendKey(const std::string& key) {
  tap();
  state_.message.reset();
  state_.entry.appendKey(key);
  changed();
}

void PaySheet::backspace() {
  tap();
  // With nothing to delete, the message stays up and no redraw is asked for.
  if (state_.entry.empty()) return;
  state_.message.reset();
  state_.entry.backspace();
  changed();
}

void PaySheet::clearCash() {
  tap();
  state_.message.reset();
  state_.entry.clear();
  changed();
}

void PaySheet::addQuick(double amount) {
  tap();
  state_.message.reset();
  // Quick amounts add up: 100 typed and a quick 500 make 600. An entry that does not read counts
  // as 0.
  state_.entry.set(state_.entry.paid() + amount);
  changed();
}

void PaySheet::setExact() {
  tap();
  state_.message.reset();
  // Replaces the typed text instead of adding to it. The split tenders already made are taken into
  // account, so this is the rest of the bill, not its total.
  state_.entry.set(satangToBaht(remainingSatang()));
  changed();
}

// Tapping the channel already in use changes nothing in the entry and opens its QR again, if it
// has one. Switching to another channel first turns the typed amount into a tender of the old one,
// so the commit has to run before channelId is changed.
void PaySheet::selectChannel(const PaymentChannel& channel) {
  tap();
  if (channel.id == currentChannel().id) {
    if (channel.kind == PaymentChannelKind::promptPay) {
      openPromptPayQrAgain();
    } else if (channel.usesUploadedQr() || !channel.qrPayload.empty()) {
      openTransferQr();
    }
    return;
  }
  // With nothing left to pay the entry is dropped, not committed.
  const int64_t remaining = remainingSatang();
  // A refused commit keeps the old channel and the typed amount; the redraw shows the reason left
  // in message. An entry of 0 needs no commit and switches at once.
  if (state_.entry.satang() > 0 && remaining > 0 && !tryCommitCurrentTender(remaining)) {
    changed();
    return;
  }
  state_.channelId = channel.id;
  state_.message.reset();
  // The amount now stands in the tenders, so leaving it in the entry would count it twice.
  state_.entry.clear();
  changed();
  restorePayCustomerDisplay();
}

// Built anew on each call, so that a check sees the tenders, member and print choice as they stand
// at that moment.
pay_split::SplitContext PaySheet::splitContext() const {
  return pay_split::SplitContext{.tenders = state_.tenders,
                                 .memberId = services_.cart.state().memberId,
                                 .members = services_.shared.membersProvider.value(),
                                 .isOwner = isOwner(),
                                 .printQrOnSlip = state_.printQrOnSlip,
                                 .imageQrChannelIds = state_.imageQrChannelIds};
}

// Counts the committed tenders only; the amount still being typed is not deducted.
int64_t PaySheet::remainingSatang() const {
  return pay_split::remainingSatang(bahtToSatang(billTotal()), state_.tenders);
}

// True means the caller may go on, even if the entry was 0 and no tender was added. On a refusal
// the tenders are untouched and message holds the reason.
bool PaySheet::tryCommitCurrentTender(int64_t remaining) {
  const PaymentChannel channel = currentChannel();
  const int64_t entered = state_.entry.satang();
  if (auto refusal = pay_split::commitRefusal(splitContext(), channel, entered, remaining)) {
    state_.message = refusal;
    return false;
  }
  if (entered > 0) state_.tenders.push_back({channel, entered});
  return true;
}

void PaySheet::removeTender(int index) {
  tap();
  if (index < 0 || index >= static_cast<int>(state_.tenders.size())) return;
  state_.tenders.erase(state_.tenders.begin() + index);
  state_.message.reset();
  // The amount freed by the removal is offered as the new entry, over whatever was typed: on a
  // bill of 500 with tenders of 200 and 300, removing the 300 puts 300 in the entry.
  if (const int64_t rest = remainingSatang(); rest > 0) state_.entry.set(satangToBaht(rest));
  changed();
}

Future<void> PaySheet::openOrderDetails() {
  // The order page asks for the view through this guarded pointer, which turns null when the sheet
  // is destroyed; the page then gets no view instead of a call into a dead object.
  QPointer<PaySheet> self(this);
  auto closed = openPayOrderPage(
      this, services_.shared, services_.cart, services_.images,
      [self]() -> std::optional<PaySheetView> { return self ? std::optional(self->view()) : std::nullopt; }, actions());
  co_await closed;
}

Future<void> PaySheet::editCoupon() {
  tap();
  // The local copy of the flag can still be read when the sheet has gone. It is checked after each
  // wait, before the till or the sheet is used again.
  auto alive = state_.alive;
  TillController& till = services_.cart;
  auto asked = showPayCouponDialog(this, till.state().couponCode.value_or(""));
  const auto code = co_await asked;
  if (!code || !*alive) co_return;
  auto applied = till.applyCouponCode(*code);
  const auto refusal = co_await applied;
  if (!*alive) co_return;
  // Read after the wait, so the notice names the code and discount that applying the coupon left
  // in the cart.
  const CartState& cart = till.state();
  const std::string text =
      refusal ? *refusal
              : "ใช้คูปอง " + cart.couponCode.value_or("") + " ลด " + formatDisplayMoney(cart.cartDiscount) + " บาท";
  PosNotice::of(this)->showSnackBar({.text = QString::fromStdString(text)});
}

Future<void> PaySheet::editDiscount() {
  tap();
  auto alive = state_.alive;
  TillController& till = services_.cart;
  auto asked = showPayDiscountDialog(this, till.state().cartDiscount, till.state().subtotalHint);
  const auto discount = co_await asked;
  // No value from the dialog leaves the cart's discount as it was.
  if (discount && *alive) till.setCartDiscount(*discount);
}

void PaySheet::clearDiscount() {
  tap();
  services_.cart.clearCoupon();
}

Future<void> PaySheet::openEdcSettings() {
  // Without this callback the request does nothing, and the current message stays.
  if (!services_.openPaymentSettings) co_return;
  auto alive = state_.alive;
  auto closed = services_.openPaymentSettings(this);
  co_await closed;
  if (!*alive) co_return;
  state_.message.reset();
  changed();
}

}  // namespace tamberlo
