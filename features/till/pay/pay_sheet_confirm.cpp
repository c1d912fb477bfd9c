// Confirming a bill paid with one tender.
#include <exception>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "core/shell_errors.hpp"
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
#include "services/payments/edc_payment_safety.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/payments/merchant_qr.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

constexpr const char* kShort = "รับเงินไม่พอ";
const std::string kBoltChannel = edcChannelId(EdcProvider::beamBolt);

// Texts of the charge service for a terminal that cannot take the charge.
bool asksForSettings(const std::string& message) {
  for (const char* hint : {"ยังไม่ได้เปิดใช้งาน", "ตั้งค่าร้าน", "โหมดทดลอง", "ยังไม่ได้เชื่อม"}) {
    if (message.find(hint) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

Future<void> PaySheet::confirm() {
  if (busy_ || done_) co_return;
  if (couponChecking_) {
    message_ = "กำลังตรวจสอบคูปอง กรุณารอสักครู่";
    changed();
    co_return;
  }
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
  settledCart_ = std::make_shared<const CartState>(services_.hub.tillCartProvider().state());
  settledTotal_ = billTotal();
  changed();
  auto alive = alive_;
  std::optional<std::string> failure;
  try {
    auto sale = confirmSale();
    co_await sale;
  } catch (const StateError& error) {
    failure = error.what();
  } catch (...) {
    failure = "ยืนยันไม่สำเร็จ: " + errorText(std::current_exception());
  }
  if (!*alive) co_return;
  if (failure) message_ = failure;
  busy_ = false;
  if (!done_) settledCart_.reset();
  changed();
}

Future<void> PaySheet::confirmSale() {
  auto alive = alive_;
  const std::string storeId = shopId();
  if (!storeId.empty()) {
    auto pendingRead = services_.beamBolt.pending(storeId);
    const auto pending = co_await pendingRead;
    if (!*alive) co_return;
    if (pending && (currentChannel().id != kBoltChannel || !tenders_.empty())) {
      message_ = "มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น";
      co_return;
    }
  }
  const double due = billTotal();
  const int64_t dueSatang = bahtToSatang(due);
  if (!tenders_.empty()) {
    co_await confirmMultiSale(dueSatang);
    co_return;
  }
  const int64_t entered = entry_.satang();
  switch (currentChannel().kind) {
    case PaymentChannelKind::cash:
      co_await confirmCash(entered, dueSatang);
      break;
    case PaymentChannelKind::promptPay:
      co_await confirmPromptPay(entered, dueSatang);
      break;
    case PaymentChannelKind::edc:
      co_await confirmCard(due, entry_.paid(), storeId);
      break;
    case PaymentChannelKind::custom:
      co_await confirmCustom(entered, dueSatang);
      break;
  }
}

Future<void> PaySheet::confirmCash(int64_t enteredSatang, int64_t dueSatang) {
  if (enteredSatang < dueSatang) {
    message_ = kShort;
    co_return;
  }
  auto alive = alive_;
  // The exact entry and whole satang: change is never negative.
  const double change = satangToBaht(enteredSatang - dueSatang);
  std::vector<PaymentSplit> payments{{.method = PaymentMethod::cash, .amount = satangToBaht(enteredSatang)}};
  auto stored = services_.hub.tillCartProvider().completeSale(std::move(payments), printQrOnSlip_, change);
  const Sale sale = co_await stored;
  if (!*alive) co_return;
  finishSale(sale.receiptNo, change, std::nullopt);
}

Future<void> PaySheet::confirmPromptPay(int64_t enteredSatang, int64_t dueSatang) {
  if (enteredSatang < dueSatang) {
    message_ = kShort;
    co_return;
  }
  auto alive = alive_;
  const double change = satangToBaht(enteredSatang - dueSatang);
  std::vector<PaymentSplit> payments{{.method = PaymentMethod::promptPay, .amount = satangToBaht(enteredSatang)}};
  auto stored = services_.hub.tillCartProvider().completeSale(std::move(payments), printQrOnSlip_, change);
  const Sale sale = co_await stored;
  if (!*alive) co_return;
  finishSale(sale.receiptNo, change, message_);
}

Future<void> PaySheet::confirmCard(double due, double entered, std::string storeId) {
  if (auto refusal = EdcPaymentSafety::validateAmount(entered, due)) {
    message_ = refusal;
    co_return;
  }
  const PaymentChannel channel = currentChannel();
  const auto provider = EdcTerminalRegistry::providerForChannelId(channel.id);
  if (!provider) {
    message_ = "ไม่รู้จักเครื่อง EDC ของช่องทางนี้";
    co_return;
  }
  auto alive = alive_;
  std::function<void()> cancel;
  if (*provider == EdcProvider::beamBolt) {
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
  EdcChargeResult result;
  try {
    auto charge = services_.edcCharges.charge(*provider, reference, storeId, due);
    result = co_await charge;
  } catch (...) {
    result = EdcChargeResult::error(*provider, errorText(std::current_exception()));
  }
  // Closed even when the page has gone: nothing else could close it.
  closeCardWaitDialog(wait);
  if (!*alive) co_return;
  if (!EdcPaymentSafety::canCloseSale(result.meta)) {
    const std::string refusal = result.meta.message.empty() ? "ไม่ได้รับการอนุมัติจากเครื่อง" : result.meta.message;
    message_ = refusal;
    if (asksForSettings(refusal)) showCardSettingsDialog(refusal);
    co_return;
  }
  const double change = std::max(0.0, entered - due);
  std::vector<PaymentSplit> payments{
      {.method = PaymentMethod::card, .amount = entered, .label = channel.name, .edc = result.meta.toJson()}};
  auto stored = services_.hub.tillCartProvider().completeSale(std::move(payments), false, change);
  const Sale sale = co_await stored;
  if (!*alive) co_return;
  const std::string auth = trimWhitespace(result.meta.authCode);
  std::optional<std::string> approval = auth.empty() ? std::string("อนุมัติ") : "อนุมัติ " + auth;
  if (*provider == EdcProvider::beamBolt) {
    bool told = true;
    try {
      auto recorded = services_.beamBolt.markRecorded(storeId, sale.receiptNo);
      co_await recorded;
      auto acknowledged = services_.beamBolt.acknowledge(storeId);
      co_await acknowledged;
    } catch (...) {
      told = false;
    }
    if (!*alive) co_return;
    if (!told) approval = "บันทึกบิลแล้ว แต่แจ้ง Bolt+ ไม่สำเร็จ ต้องตรวจรายการค้างในการตั้งค่า";
  }
  finishSale(sale.receiptNo, change, approval);
}

Future<void> PaySheet::confirmCustom(int64_t enteredSatang, int64_t dueSatang) {
  if (enteredSatang < dueSatang) {
    message_ = kShort;
    co_return;
  }
  auto alive = alive_;
  const PaymentChannel channel = currentChannel();
  const double due = satangToBaht(dueSatang);
  const double entered = satangToBaht(enteredSatang);
  const bool credit = channel.id == pay_channels::kMemberCredit;
  std::optional<Member> member;
  if (credit) {
    if (auto refusal = validateMemberCredit(dueSatang)) {
      message_ = refusal;
      co_return;
    }
    if (const Member* found = pay_split::cartMember(splitContext())) member = *found;
  }
  if (channel.id == pay_channels::kTransfer) {
    auto shown = pushTransferQrToCustomerDisplay(due);
    co_await shown;
    if (!*alive) co_return;
  }
  const double change = credit ? 0.0 : satangToBaht(enteredSatang - dueSatang);
  const bool imageQr = canUseImageQr(channel);
  const bool merchant = merchantQr();
  CompleteSaleOptions options;
  if (merchant && printQrOnSlip_)
    options.merchantReceiptQrs.push_back(MerchantQr::withAmount(channel.qrPayload, entered));
  if (imageQr) {
    options.receiptImageQrChannelIds.push_back(channel.id);
    options.printTransferQr = imageQrReady() && printQrOnSlip_;
  }
  const bool printPromptPay = channel.usesUploadedQr() || !channel.qrPayload.empty() ? false : printQrOnSlip_;
  const auto memberName = services_.hub.tillCartProvider().state().memberName;
  std::vector<PaymentSplit> payments{{.method = PaymentMethod::custom, .amount = entered, .label = channel.name}};
  auto stored =
      services_.hub.tillCartProvider().completeSale(std::move(payments), printPromptPay, change, std::move(options));
  const Sale sale = co_await stored;
  if (!*alive) co_return;
  // Debited only now that the sale is stored, by the amount due.
  if (credit && member) {
    const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
    debitMemberCredit(*member, dueSatang, "ชำระบิล", name.empty() ? "ตัดเงินเซนต์สมาชิก" : "ตัดเงินเซนต์ · " + name,
                      sale.receiptNo);
  }
  finishSale(sale.receiptNo, change, message_);
}

std::optional<std::string> PaySheet::validateMemberCredit(int64_t amount) const {
  return pay_split::creditRefusal(splitContext(), currentChannel(), amount);
}

void PaySheet::debitMemberCredit(const Member& member, int64_t amount, const std::string& reason,
                                 const std::string& body, const std::string& receiptNo) {
  TillStateAccess access = tillStateAccessOf(services_.hub);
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
  if (!services_.openPaymentSettings) co_return;
  auto alive = alive_;
  auto closed = services_.openPaymentSettings(this);
  co_await closed;
  if (!*alive) co_return;
  message_.reset();
  changed();
}

}  // namespace tamberlo
