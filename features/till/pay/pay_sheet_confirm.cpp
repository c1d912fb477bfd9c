// Confirming a bill: the sheet's entry becomes one request to the till.
#include <algorithm>

#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_card_dialogs.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/pay/pay_sheet_bill_reference.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_cover.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_charge_result.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/payments/merchant_qr.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

// Takes the sheet from a typed entry to a stored sale or a message. The refusals come first and
// leave the sheet idle. Past them busy_ stays set until the till has answered, so a second tap
// returns at the first line. saleRequest() tells the till how to settle, and showSaleAnswer()
// turns the answer into a finished sale or a message.
Future<void> PaySheet::confirm() {
  if (busy_ || done_) co_return;
  if (couponChecking_) {
    message_ = "กำลังตรวจสอบคูปอง กรุณารอสักครู่";
    changed();
    co_return;
  }
  // Committed tenders and the typed entry count together. For a bill of 100.00 with 40.00 tendered
  // and 50.00 typed, due is 10000 satang and taken is 9000, so the shortfall of 1000 satang goes
  // into the message as 10 baht and the till is not asked.
  const auto cover = PaySheetCover::of(billTotal(), pay_split::tenderedSatang(tenders_), entry_.satang());
  if (cover.nothingDue()) {
    message_ = "ไม่มียอดที่ต้องชำระ";
    changed();
    co_return;
  }
  if (!cover.covered()) {
    message_ = "รับเงินไม่พอ — คงเหลือ " + formatDisplayMoney(satangToBaht(cover.shortfall()));
    changed();
    co_return;
  }
  tap();
  services_.hub.thaiSpeechProvider().stopThai();
  busy_ = true;
  message_.reset();
  // A copy of the cart and its total as confirmed, taken before the till is asked, because the
  // live cart can change while the answer is awaited.
  settledCart_ = std::make_shared<const CartState>(services_.hub.tillCartProvider().state());
  settledTotal_ = billTotal();
  changed();
  // Held by the coroutine itself, so the flag can still be read after the sheet is destroyed;
  // going through the member then would touch a dead object.
  auto alive = alive_;
  // Fixed before the wait, so the answer is shown for the tender that was confirmed, not for
  // whatever is selected when it arrives.
  const PaymentChannel channel = currentChannel();
  const bool split = !tenders_.empty();
  // Links two moments: the settle callback fills it while the till works, and showSaleAnswer()
  // reads it once the answer is back. Empty means there is no store credit to take.
  const auto debit = std::make_shared<std::optional<CreditDebit>>();
  auto answering = services_.hub.tillCartProvider().completeSale(saleRequest(debit));
  const TillSaleAnswer answer = co_await answering;
  if (!*alive) co_return;
  showSaleAnswer(answer, channel, split, debit);
  busy_ = false;
  // A finished sale keeps its snapshot; a refused one drops it.
  if (!done_) settledCart_.reset();
  changed();
}

// Picks one of three shapes. Committed tenders win over the selected channel, so a split bill goes
// through splitTenders() even when the last channel is a card terminal. A single card tender gets
// a charge and no settle callback. The rest settle through oneTender(), and a transfer also gets a
// step that shows its QR before the sale is stored.
TillSaleRequest PaySheet::saleRequest(const PendingDebit& debit) {
  // Captures the flag rather than the sheet, so the till can still ask after the sheet has closed.
  TillSaleRequest request{.stillAsked = [alive = alive_] { return *alive; }};
  const int64_t dueSatang = bahtToSatang(billTotal());
  if (!tenders_.empty()) {
    request.settle = [this, dueSatang, debit] { return splitTenders(dueSatang, debit); };
    return request;
  }
  const PaymentChannel channel = currentChannel();
  if (channel.kind == PaymentChannelKind::edc) {
    request.card = cardCharge(channel, billTotal());
    return request;
  }
  request.settle = [this, channel, dueSatang, debit] { return oneTender(channel, dueSatang, debit); };
  if (channel.kind == PaymentChannelKind::custom && channel.id == pay_channels::kTransfer) {
    const double entered = satangToBaht(entry_.satang());
    request.beforeStore = [this, channel, dueSatang, entered](TillTenders settled) {
      return showTransferQr(std::move(settled), channel, satangToBaht(dueSatang), entered);
    };
  }
  return request;
}

TillTenders PaySheet::oneTender(const PaymentChannel& channel, int64_t dueSatang, const PendingDebit& debit) const {
  const int64_t entered = entry_.satang();
  // The exact entry and whole satang: change is never negative.
  TillTenders tenders{.cover = TillSaleCover{.dueSatang = dueSatang, .enteredSatang = entered},
                      .change = satangToBaht(std::max<int64_t>(0, entered - dueSatang)),
                      .printPromptPayQr = printQrOnSlip_};
  // These two return early with the whole entry as payment and the excess as change: 18550 satang
  // due and 20000 entered give a payment of 200.00 and change of 14.50.
  if (channel.kind == PaymentChannelKind::cash || channel.kind == PaymentChannelKind::promptPay) {
    const PaymentMethod method =
        channel.kind == PaymentChannelKind::cash ? PaymentMethod::cash : PaymentMethod::promptPay;
    tenders.payments = {{.method = method, .amount = satangToBaht(entered)}};
    return tenders;
  }
  const bool credit = channel.id == pay_channels::kMemberCredit;
  if (credit) {
    // Returning here leaves the pending debit empty and the payments unset, so a refused credit
    // takes nothing from the member.
    if ((tenders.refusal = validateMemberCredit(dueSatang))) return tenders;
    if (const Member* member = pay_split::cartMember(splitContext())) {
      const auto memberName = services_.hub.tillCartProvider().state().memberName;
      const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
      // Debited only once the sale is stored, by the amount due.
      *debit = CreditDebit{.member = *member,
                           .amount = dueSatang,
                           .reason = "ชำระบิล",
                           .body = name.empty() ? "ตัดเงินเซนต์สมาชิก" : "ตัดเงินเซนต์ · " + name};
    }
    tenders.change = 0;
  }
  // The condition spans both tests: a channel with its own picture or its own payload turns the
  // PromptPay QR off, and otherwise the print setting decides.
  tenders.printPromptPayQr = channel.usesUploadedQr() || !channel.qrPayload.empty() ? false : printQrOnSlip_;
  tenders.options = customReceiptOptions(channel, satangToBaht(entered));
  tenders.payments = {{.method = PaymentMethod::custom, .amount = satangToBaht(entered), .label = channel.name}};
  return tenders;
}

CompleteSaleOptions PaySheet::customReceiptOptions(const PaymentChannel& channel, double entered) const {
  CompleteSaleOptions options;
  if (merchantQr() && printQrOnSlip_) {
    options.merchantReceiptQrs.push_back(MerchantQr::withAmount(channel.qrPayload, entered));
  }
  // The channel is listed whenever its picture may be used, while printing it also needs the
  // picture to be ready and the print setting to be on.
  if (canUseImageQr(channel)) {
    options.receiptImageQrChannelIds.push_back(channel.id);
    options.printTransferQr = imageQrReady() && printQrOnSlip_;
  }
  return options;
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait. If the sheet has gone by then, the tenders go back as they came, since rebuilding the
// options reads its members.
Future<TillTenders> PaySheet::showTransferQr(TillTenders settled, PaymentChannel channel, double due, double entered) {
  auto alive = alive_;
  auto shown = pushTransferQrToCustomerDisplay(due);
  co_await shown;
  // Showing the QR may have found the channel's picture gone.
  if (*alive) settled.options = customReceiptOptions(channel, entered);
  co_return settled;
}

Future<EdcChargeResult> PaySheet::chargeCard(EdcProvider provider, PaymentChannel channel, std::string storeId,
                                             double due) {
  auto alive = alive_;
  std::function<void()> cancel;
  if (provider == EdcProvider::beamBolt) {
    // Asks the terminal to cancel but does not end the wait, which lasts until the charge itself
    // settles. The callback can run after the sheet has gone, hence the check on entry and again
    // when the request fails.
    cancel = [this, alive] {
      if (!*alive) return;
      auto asked = services_.edcTerminals.require(EdcProvider::beamBolt).cancelPending();
      asked.onError([this, alive](std::exception_ptr) {
        if (*alive) PosNotice::of(this)->showSnackBar({.text = "ยังยืนยันการยกเลิกไม่ได้ กำลังตรวจรายการเดิม ห้ามรับเงินซ้ำ"});
      });
    };
  }
  QPointer<QWidget> wait = showCardWaitDialog(this, channel.name, std::move(cancel), services_.scheduler);
  const CartState cart = services_.hub.tillCartProvider().state();
  const std::string reference = cardBillReference(storeId, cart, services_.hub.deliveryFeeProvider.value(), due);
  // A failure is kept here so that success and failure both pass the call that closes the dialog
  // before the error travels on to the caller.
  std::exception_ptr failure;
  EdcChargeResult result;
  try {
    auto charging = services_.edcCharges.charge(provider, reference, storeId, due);
    result = co_await charging;
  } catch (...) {
    failure = std::current_exception();
  }
  // Closed even when the page has gone: nothing else could close it.
  closeCardWaitDialog(wait);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

TillCardCharge PaySheet::cardCharge(const PaymentChannel& channel, double due) {
  // Read once and captured by both callbacks, so the charge and the terminal's record name the
  // same shop.
  const std::string storeId = shopId();
  return TillCardCharge{
      .provider = EdcTerminalRegistry::providerForChannelId(channel.id),
      .channelName = channel.name,
      .due = due,
      .entered = entry_.paid(),
      .charge = [this, channel, storeId,
                 due](EdcProvider provider) { return chargeCard(provider, channel, storeId, due); },
      .recordOnTerminal = [bolt = &services_.beamBolt, storeId](std::string receiptNo) -> Future<void> {
        // Acknowledging is chained onto marking, so the receipt number is recorded first. The
        // callback holds the service's address and not the sheet.
        return bolt->markRecorded(storeId, receiptNo).then([bolt, storeId] { return bolt->acknowledge(storeId); });
      }};
}

void PaySheet::showSaleAnswer(const TillSaleAnswer& answer, const PaymentChannel& channel, bool split,
                              const PendingDebit& debit) {
  if (!answer.sale) {
    if (answer.refusal) message_ = answer.refusal;
    // The refusal is dereferenced, so an answer that asks for settings has to carry one.
    if (answer.asksForSettings) showCardSettingsDialog(*answer.refusal);
    return;
  }
  const std::string& receiptNo = answer.sale->receiptNo;
  // Waits for a stored sale, because the log entry needs its receipt number.
  if (*debit) debitMemberCredit((*debit)->member, (*debit)->amount, (*debit)->reason, (*debit)->body, receiptNo);
  // Split is tested first, so a bill with several tenders finishes without a note even when its
  // last channel is a card.
  if (split || channel.kind == PaymentChannelKind::cash) {
    finishSale(receiptNo, answer.change, std::nullopt);
  } else if (channel.kind == PaymentChannelKind::edc) {
    finishSale(receiptNo, answer.change, answer.note);
  } else {
    // confirm() cleared the message before asking the till, so text found here was set while the
    // sale was running.
    finishSale(receiptNo, answer.change, message_);
  }
}

std::optional<std::string> PaySheet::validateMemberCredit(int64_t amount) const {
  return pay_split::creditRefusal(splitContext(), currentChannel(), amount);
}

void PaySheet::debitMemberCredit(const Member& member, int64_t amount, const std::string& reason,
                                 const std::string& body, const std::string& receiptNo) {
  TillStateAccess access = tillStateAccessOf(services_.hub);
  // Passes the resulting balance, not the amount taken, with the subtraction done in satang: a
  // balance of 500.00 less 18550 satang is 31450, stored as 314.50. The balance comes from the
  // member copied at settlement.
  adjustMemberCredit(access, member.id, satangToBaht(bahtToSatang(member.creditBalance) - amount), reason, "redeem");
  services_.hub.shopNotificationLogProvider().logShopNotification(
      body, "ชำระเงินเซนต์", ShopNotificationType::creditPay, {.amount = satangToBaht(amount), .receiptNo = receiptNo});
}

void PaySheet::showCardSettingsDialog(const std::string& refusal) {
  auto alive = alive_;
  askCardSettings(this, refusal).then([this, alive](bool open) {
    if (open && *alive) openEdcSettings();
  });
}

Future<void> PaySheet::openEdcSettings() {
  // The opener may be unset, and then the dialog's yes has no effect.
  if (!services_.openPaymentSettings) co_return;
  auto alive = alive_;
  auto closed = services_.openPaymentSettings(this);
  co_await closed;
  if (!*alive) co_return;
  message_.reset();
  changed();
}

}  // namespace tamberlo
