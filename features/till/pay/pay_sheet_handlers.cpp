// The pay sheet's handlers of its controls: the amount entry, the channel,
// the split tenders, the discount and coupon; the flows they start are its
// collaborators'.
#include "core/format/display_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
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
  message_.reset();
  entry_.appendKey(key);
  changed();
}

void PaySheet::backspace() {
  tap();
  if (entry_.empty()) return;
  message_.reset();
  entry_.backspace();
  changed();
}

void PaySheet::clearCash() {
  tap();
  message_.reset();
  entry_.clear();
  changed();
}

void PaySheet::addQuick(double amount) {
  tap();
  message_.reset();
  entry_.set(entry_.paid() + amount);
  changed();
}

void PaySheet::setExact() {
  tap();
  message_.reset();
  entry_.set(satangToBaht(remainingSatang()));
  changed();
}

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
  if (entry_.satang() > 0 && remaining > 0 && !tryCommitCurrentTender(remaining)) {
    changed();
    return;
  }
  channelId_ = channel.id;
  message_.reset();
  entry_.clear();
  changed();
  restorePayCustomerDisplay();
}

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

void PaySheet::removeTender(int index) {
  tap();
  if (index < 0 || index >= static_cast<int>(tenders_.size())) return;
  tenders_.erase(tenders_.begin() + index);
  message_.reset();
  if (const int64_t rest = remainingSatang(); rest > 0) entry_.set(satangToBaht(rest));
  changed();
}

Future<void> PaySheet::openOrderDetails() {
  QPointer<PaySheet> self(this);
  auto closed = openPayOrderPage(
      this, services_.hub, services_.images,
      [self]() -> std::optional<PaySheetView> { return self ? std::optional(self->view()) : std::nullopt; }, actions());
  co_await closed;
}

Future<void> PaySheet::editCoupon() {
  tap();
  auto alive = alive_;
  TillController& till = services_.hub.tillCartProvider();
  auto asked = showPayCouponDialog(this, till.state().couponCode.value_or(""));
  const auto code = co_await asked;
  if (!code || !*alive) co_return;
  auto applied = till.applyCouponCode(*code);
  const auto refusal = co_await applied;
  if (!*alive) co_return;
  const CartState& cart = till.state();
  const std::string text =
      refusal ? *refusal
              : "ใช้คูปอง " + cart.couponCode.value_or("") + " ลด " + formatDisplayMoney(cart.cartDiscount) + " บาท";
  PosNotice::of(this)->showSnackBar({.text = QString::fromStdString(text)});
}

Future<void> PaySheet::editDiscount() {
  tap();
  auto alive = alive_;
  TillController& till = services_.hub.tillCartProvider();
  auto asked = showPayDiscountDialog(this, till.state().cartDiscount, till.state().subtotalHint);
  const auto discount = co_await asked;
  if (discount && *alive) till.setCartDiscount(*discount);
}

void PaySheet::clearDiscount() {
  tap();
  services_.hub.tillCartProvider().clearCoupon();
}

Future<void> PaySheet::openEdcSettings() {
  if (!services_.openPaymentSettings) co_return;
  auto alive = alive_;
  auto closed = services_.openPaymentSettings(this);
  co_await closed;
  if (!*alive) co_return;
  message_.reset();
  changed();
}

}  // namespace tamberlo
