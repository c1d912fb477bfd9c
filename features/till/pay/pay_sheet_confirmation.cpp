/*
 * Turns the pay sheet's entry into one till request and shows what the till answers. The entry,
 * tenders, busy flag and message live in a state object passed in by reference, and the QR flow
 * decides which codes the receipt may carry. confirm() checks the cover, builds the request and
 * waits, while the request's callbacks settle the tenders, charge a card or show a transfer QR. A
 * store-credit debit travels inside the tenders and is left to the sale. Code that resumes after a
 * wait checks the shared alive flag before using the sheet again.
 */
#include "features/till/pay/pay_sheet_confirmation.hpp"

#include <algorithm>

#include "core/format/slip_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "features/till/pay/pay_card_dialogs.hpp"
#include "features/till/pay/pay_sheet_bill_reference.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_host.hpp"
#include "features/till/pay/pay_sheet_qr_flow.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/pay/pay_sheet_state.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_charge_result.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/payments/merchant_qr.hpp"
#include "services/sale/sale_completion_service.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

// Refusals come before the busy flag is set, so they leave the entry editable and the till
// unasked. From there on the flag blocks a second confirmation until the answer has been shown.
Future<void> PaySheetConfirmation::confirm() {
  if (state_.busy || state_.done) co_return;
  if (state_.couponChecking) {
    state_.message = "กำลังตรวจสอบคูปอง กรุณารอสักครู่";
    sheet_.changed();
    co_return;
  }
  // Both sides are whole satang, so they compare exactly: a bill of 250.00 with 100.00 tendered
  // and 150.00 typed gives 25000 due and 25000 taken. The same cover goes into the request, so the
  // till receives the figures checked here.
  const TillSaleCover cover{.dueSatang = bahtToSatang(sheet_.billTotal()),
                            .takenSatang = pay_split::tenderedSatang(state_.tenders) + state_.entry.satang()};
  // Asked before the sheet turns busy: a short entry starts nothing.
  if (auto refusal = SaleCompletionService::coverRefusal(cover)) {
    state_.message = std::move(refusal);
    sheet_.changed();
    co_return;
  }
  sheet_.tap();
  services_.speech.stopThai();
  state_.busy = true;
  state_.message.reset();
  // Freezes the cart and total this confirmation is about; a cart change during the wait does not
  // reach them.
  state_.settledCart = std::make_shared<const CartState>(services_.cart.state());
  state_.settledTotal = sheet_.billTotal();
  sheet_.changed();
  auto alive = state_.alive;
  // The channel and the split flag are read before the wait, because the selection may differ by
  // the time the answer is shown.
  const PaymentChannel channel = sheet_.currentChannel();
  const bool split = !state_.tenders.empty();
  auto answering = services_.cart.completeSale(saleRequest(cover));
  const TillSaleAnswer answer = co_await answering;
  // Past this point members are used, so a sheet closed during the sale must stop here, even if
  // the sale was stored.
  if (!*alive) co_return;
  showSaleAnswer(answer, channel, split);
  state_.busy = false;
  if (!state_.done) state_.settledCart.reset();
  sheet_.changed();
}

// The order of the tests matters: committed tenders come first, so the selected channel then
// counts merely as the last part of a split. A lone card tender returns with a charge and no
// settle callback, and what remains settles through oneTender().
TillSaleRequest PaySheetConfirmation::saleRequest(TillSaleCover cover) {
  TillSaleRequest request{.cover = cover, .stillAsked = [alive = state_.alive] { return *alive; }};
  const int64_t dueSatang = cover.dueSatang;
  if (!state_.tenders.empty()) {
    request.settle = [this, dueSatang] { return splitTenders(dueSatang); };
    return request;
  }
  const PaymentChannel channel = sheet_.currentChannel();
  if (channel.kind == PaymentChannelKind::edc) {
    request.card = cardCharge(channel, sheet_.billTotal());
    return request;
  }
  request.settle = [this, channel, dueSatang] { return oneTender(channel, dueSatang); };
  if (channel.kind == PaymentChannelKind::custom && channel.id == pay_channels::kTransfer) {
    // Captured as a number when the request is built, so the QR options rebuilt later use the
    // confirmed entry.
    const double entered = satangToBaht(state_.entry.satang());
    request.beforeStore = [this, channel, dueSatang, entered](TillTenders settled) {
      return showTransferQr(std::move(settled), channel, satangToBaht(dueSatang), entered);
    };
  }
  return request;
}

// Works on the entry as it stands when the till settles. Cash and PromptPay leave early with just
// a payment and change, while other channels become a custom payment labelled with the channel's
// name and carrying receipt options. For 9900 satang due and 10000 entered, cash gives a payment
// of 100.00 and change of 1.00.
TillTenders PaySheetConfirmation::oneTender(const PaymentChannel& channel, int64_t dueSatang) const {
  const int64_t entered = state_.entry.satang();
  // The exact entry and whole satang: change is never negative.
  TillTenders tenders{.change = satangToBaht(std::max<int64_t>(0, entered - dueSatang)),
                      .printPromptPayQr = state_.printQrOnSlip};
  if (channel.kind == PaymentChannelKind::cash || channel.kind == PaymentChannelKind::promptPay) {
    const PaymentMethod method =
        channel.kind == PaymentChannelKind::cash ? PaymentMethod::cash : PaymentMethod::promptPay;
    tenders.payments = {{.method = method, .amount = satangToBaht(entered)}};
    return tenders;
  }
  const bool credit = channel.id == pay_channels::kMemberCredit;
  if (credit) {
    tenders.refusal = validateMemberCredit(dueSatang);
    // Leaves before a debit is attached, so the refusal goes back without one.
    if (tenders.refusal) return tenders;
    if (const Member* member = pay_split::cartMember(sheet_.splitContext())) {
      const auto memberName = services_.cart.state().memberName;
      const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
      // Debited by the sale once it is stored, by the amount due.
      tenders.creditDebit = TillCreditDebit{.memberId = member->id,
                                            .amount = dueSatang,
                                            .reason = "ชำระบิล",
                                            .body = name.empty() ? "ตัดเงินเซนต์สมาชิก" : "ตัดเงินเซนต์ · " + name};
    }
    // The debit equals the amount due, so a larger entry takes nothing extra from the member and
    // gives no cash back.
    tenders.change = 0;
  }
  // Either kind of QR belonging to the channel suppresses the PromptPay one; without them the slip
  // follows the print setting.
  tenders.printPromptPayQr = channel.usesUploadedQr() || !channel.qrPayload.empty() ? false : state_.printQrOnSlip;
  tenders.options = customReceiptOptions(channel, satangToBaht(entered));
  tenders.payments = {{.method = PaymentMethod::custom, .amount = satangToBaht(entered), .label = channel.name}};
  return tenders;
}

// The two parts are independent: a merchant code is built for the entered amount and added just
// when printing is on, whereas a picture channel is listed regardless and the print setting
// affects its flag alone.
CompleteSaleOptions PaySheetConfirmation::customReceiptOptions(const PaymentChannel& channel, double entered) const {
  CompleteSaleOptions options;
  if (qr_.merchantQr() && state_.printQrOnSlip) {
    options.merchantReceiptQrs.push_back(MerchantQr::withAmount(channel.qrPayload, entered));
  }
  if (qr_.canUseImageQr(channel)) {
    options.receiptImageQrChannelIds.push_back(channel.id);
    options.printTransferQr = qr_.imageQrReady() && state_.printQrOnSlip;
  }
  return options;
}

// Tenders and channel are passed by value, since a reference could dangle once the coroutine is
// suspended.
Future<TillTenders> PaySheetConfirmation::showTransferQr(TillTenders settled, PaymentChannel channel, double due,
                                                         double entered) {
  auto alive = state_.alive;
  auto shown = qr_.pushTransferQrToCustomerDisplay(due);
  co_await shown;
  // Showing the QR may have found the channel's picture gone.
  if (*alive) settled.options = customReceiptOptions(channel, entered);
  co_return settled;
}

Future<EdcChargeResult> PaySheetConfirmation::chargeCard(EdcProvider provider, PaymentChannel channel,
                                                         std::string storeId, double due) {
  auto alive = state_.alive;
  // Stays empty for other providers, so their wait dialog receives no cancel action.
  std::function<void()> cancel;
  if (provider == EdcProvider::beamBolt) {
    cancel = [this, alive] {
      if (!*alive) return;
      auto asked = services_.edcTerminals.require(EdcProvider::beamBolt).cancelPending();
      asked.onError([this, alive](std::exception_ptr) {
        if (*alive)
          PosNotice::of(sheet_.widget())->showSnackBar({.text = "ยังยืนยันการยกเลิกไม่ได้ กำลังตรวจรายการเดิม ห้ามรับเงินซ้ำ"});
      });
    };
  }
  // A QPointer becomes null when Qt destroys the dialog, for instance along with its parent, so no
  // dangling pointer is left for the close call.
  QPointer<QWidget> wait = showCardWaitDialog(sheet_.widget(), channel.name, std::move(cancel), services_.scheduler);
  // Copied so that the bill reference describes the cart as it was when the charge began.
  const CartState cart = services_.cart.state();
  const std::string reference = cardBillReference(storeId, cart, services_.shared.deliveryFeeProvider.value(), due);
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
  // Rethrown after the dialog is closed, so the caller still sees the failed charge.
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

TillCardCharge PaySheetConfirmation::cardCharge(const PaymentChannel& channel, double due) {
  const std::string storeId = sheet_.shopId();
  return TillCardCharge{
      .provider = EdcTerminalRegistry::providerForChannelId(channel.id),
      .channelName = channel.name,
      .due = due,
      .entered = state_.entry.paid(),
      .charge = [this, channel, storeId,
                 due](EdcProvider provider) { return chargeCard(provider, channel, storeId, due); },
      .recordOnTerminal = [bolt = &services_.beamBolt, storeId](std::string receiptNo) -> Future<void> {
        // The second call waits for the first, and both use the shop id captured when the charge
        // was prepared.
        return bolt->markRecorded(storeId, receiptNo).then([bolt, storeId] { return bolt->acknowledge(storeId); });
      }};
}

void PaySheetConfirmation::showSaleAnswer(const TillSaleAnswer& answer, const PaymentChannel& channel, bool split) {
  if (!answer.sale) {
    // Without a refusal the message stays as it is, so a sale that ended with no reason shows no
    // new text.
    if (answer.refusal) state_.message = answer.refusal;
    if (answer.asksForSettings) showCardSettingsDialog(*answer.refusal);
    return;
  }
  const std::string& receiptNo = answer.sale->receiptNo;
  if (split || channel.kind == PaymentChannelKind::cash) {
    sheet_.finishSale(receiptNo, answer.change, std::nullopt);
  } else if (channel.kind == PaymentChannelKind::edc) {
    sheet_.finishSale(receiptNo, answer.change, answer.note);
  } else {
    // Carries whatever the QR steps or other code wrote to the message during the sale, as
    // confirm() had emptied it.
    sheet_.finishSale(receiptNo, answer.change, state_.message);
  }
}

std::optional<std::string> PaySheetConfirmation::validateMemberCredit(int64_t amount) const {
  return pay_split::creditRefusal(sheet_.splitContext(), sheet_.currentChannel(), amount);
}

void PaySheetConfirmation::showCardSettingsDialog(const std::string& refusal) {
  auto alive = state_.alive;
  askCardSettings(sheet_.widget(), refusal).then([this, alive](bool open) {
    if (open && *alive) sheet_.openEdcSettings();
  });
}

// Leaves the sums to confirmSplit() and repacks its result for the till, converting change from
// satang to baht while the credit part stays in satang. If 20000 of a 50000 satang bill is paid by
// credit, the debit is 20000, not the whole bill.
TillTenders PaySheetConfirmation::splitTenders(int64_t dueSatang) const {
  pay_split::SplitSale split =
      pay_split::confirmSplit(sheet_.splitContext(), sheet_.currentChannel(), state_.entry.satang(), dueSatang);
  TillTenders tenders{.refusal = std::move(split.refusal),
                      .payments = std::move(split.payments),
                      .change = satangToBaht(split.change),
                      .printPromptPayQr = split.printPromptPayQr,
                      .options = std::move(split.options)};
  // Without a credit part or a member there is nothing to debit, and the tenders go back with that
  // field unset.
  if (split.credit > 0 && split.member) {
    const auto memberName = services_.cart.state().memberName;
    const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
    // Debited by the sale once it is stored.
    tenders.creditDebit =
        TillCreditDebit{.memberId = split.member->id,
                        .amount = split.credit,
                        .reason = "ชำระบิลหลายช่องทาง",
                        .body = name.empty() ? "ตัดเงินเซนต์สมาชิก (หลายช่องทาง)" : "ตัดเงินเซนต์ · " + name + " (หลายช่องทาง)"};
  }
  return tenders;
}

}  // namespace tamberlo
