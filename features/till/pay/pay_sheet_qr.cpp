// The pay sheet's channels and QR payments.
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_qr_popup.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "services/payments/merchant_qr.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {
namespace {

constexpr int kQrPngSize = 640;

// A Paotang channel lacks its biller details rather than an uploaded picture, so it gets its own
// hint.
std::string missingPictureText(const PaymentChannel& channel) {
  return channel.isPaotang() ? "ตั้งค่า Biller ID รหัสร้านค้า และรหัสธุรกรรมถุงเงินในช่องทางชำระเงินก่อน"
                             : "อัปโหลดรูป QR " + channel.name + " ในช่องทางชำระเงินก่อน";
}

}  // namespace

// A tap on the current channel shows its QR again instead of switching. Moving to another channel
// first commits the typed amount: with 300 baht left and 100 typed, the 100 becomes a tender and
// the new channel starts with an empty entry.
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
  // A refused commit has already set its message, so the old channel and the typed amount stay for
  // the cashier to correct.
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

bool PaySheet::canUseImageQr(const PaymentChannel& channel) const {
  return pay_channels::canUseImageQr(channel, isOwner());
}

// Two things must hold: the channel may use a picture for this user, and the last
// refreshTransferQrFlag() found one stored on its id.
bool PaySheet::imageQrReady() const {
  const PaymentChannel channel = currentChannel();
  return canUseImageQr(channel) && imageQrChannelIds_.count(channel.id) > 0;
}

bool PaySheet::merchantQr() const { return pay_channels::isMerchantQr(currentChannel()); }

// Only the current channel's share goes on the QR, so the tenders already committed are passed
// along with the bill total. Callers take an empty result as "no amount typed yet".
std::optional<double> PaySheet::promptPayQrAmount() const {
  return pay_channels::qrAmount(billTotal(), satangToBaht(pay_split::tenderedSatang(tenders_)), entry_.paid());
}

// Starts every picture check before awaiting the first, so the lookups need not wait for one
// another. Results land in locals and replace the members together at the end, so the sheet never
// shows a half-read set.
Future<void> PaySheet::refreshTransferQrFlag() {
  auto alive = alive_;
  const std::string storeId = shopId();
  const auto candidates = pay_channels::pictureCandidates(services_.hub.shopSettingsProvider.value(), isOwner());
  std::vector<Future<bool>> checks;
  for (const auto& id : candidates) checks.push_back(services_.paymentQrs.has(id, storeId));
  std::set<std::string> found;
  for (size_t i = 0; i < checks.size(); ++i) {
    const bool has = co_await checks[i];
    if (has) found.insert(candidates[i]);
  }
  auto loading = services_.merchantQrs.loadAll(storeId);
  auto payloads = co_await loading;
  // The page may close or the shop may change during the awaits. The local alive is a shared copy
  // that outlives the sheet, and it must be tested first, since shopId() already reads the sheet.
  if (!*alive || shopId() != storeId) co_return;
  imageQrChannelIds_ = std::move(found);
  merchantQrPayloads_ = std::move(payloads);
  changed();
}

Future<void> PaySheet::openPromptPayQrAgain() {
  tap();
  const auto amount = promptPayQrAmount();
  if (!amount) {
    message_ = "กรอกยอดพร้อมเพย์ก่อนส่ง QR";
    changed();
    co_return;
  }
  co_await pushPromptPayQrToCustomerDisplay(*amount);
}

Future<void> PaySheet::pushPromptPayQrToCustomerDisplay(double amount) {
  auto alive = alive_;
  const ShopSettings settings = services_.hub.shopSettingsProvider.value();
  const std::string storeId = shopId();
  // Settings that belong to another shop would put that shop's PromptPay id on this bill's QR, so
  // a mismatch ends the call without a message.
  if (storeId.empty() || storeId != settings.storeId) co_return;
  const std::string id = trimWhitespace(settings.promptPayId);
  if (!PromptPayQr::isValidId(id)) {
    message_ = "ตั้งค่าเลขพร้อมเพย์ที่ถูกต้องในช่องทางชำระเงินก่อน";
    changed();
    // No QR follows on this path, so the customer display is restored instead of being left as it
    // was.
    restorePayCustomerDisplay();
    co_return;
  }
  const std::string payload = PromptPayQr::buildPayload(id, amount);
  const Bytes png = PromptPayQr::toPng(payload, kQrPngSize);
  // Each PromptPay QR is saved under the same key for the shop. The save is awaited before the
  // push, so a failed save leaves the customer display unchanged.
  auto saved = services_.paymentQrs.save("promptpay", png, storeId);
  co_await saved;
  if (!*alive || shopId() != storeId) co_return;
  TillProviders& hub = services_.hub;
  hub.customerDisplayBridgeProvider().pushLean(
      pay_display::promptPay(hub.tillCartProvider().state(), hub.membersProvider.value(), settings,
                             {.storeId = storeId, .amount = amount, .png = png}, payload));
  co_await showQrPopup(png, id, trimWhitespace(settings.promptPayName), amount, false, false);
}

Future<void> PaySheet::openTransferQr() {
  tap();
  const PaymentChannel channel = currentChannel();
  const auto amount = promptPayQrAmount();
  if (!amount) {
    message_ = "กรอกยอด" + channel.name + "ก่อนส่ง QR";
    changed();
    co_return;
  }
  // Either source is enough: a stored picture, or a merchant payload from which a QR can be built.
  if (!imageQrReady() && !merchantQr()) {
    message_ = missingPictureText(channel);
    changed();
    co_return;
  }
  auto alive = alive_;
  bool failed = false;
  try {
    auto shown = pushTransferQrToCustomerDisplay(*amount);
    co_await shown;
  } catch (...) {
    failed = true;
  }
  // Failures from building, saving or loading the QR end here as a message instead of a failed
  // future. The alive test comes first because message_ belongs to the sheet.
  if (failed && *alive) {
    message_ = "สร้าง QR ไม่สำเร็จ กรุณาตรวจ QR ร้านค้า";
    changed();
  }
}

// Works in one of two ways: a merchant payload is rebuilt with the amount and drawn as a new QR,
// while any other channel shows its stored picture unchanged.
Future<void> PaySheet::pushTransferQrToCustomerDisplay(double amount) {
  auto alive = alive_;
  TillProviders& hub = services_.hub;
  const ShopSettings settings = hub.shopSettingsProvider.value();
  const std::string storeId = shopId();
  if (storeId.empty() || storeId != settings.storeId) co_return;
  const PaymentChannel channel = currentChannel();
  if (pay_channels::isMerchantQr(channel)) {
    const std::string payload = MerchantQr::withAmount(channel.qrPayload, amount);
    const Bytes png = PromptPayQr::toPng(payload, kQrPngSize);
    // The prefix keeps this generated picture apart from an uploaded one, which is loaded further
    // down by the bare channel id.
    auto saved = services_.paymentQrs.save(DeviceMerchantQrStore::kPicturePrefix + channel.id, png, storeId);
    co_await saved;
    if (!*alive || shopId() != storeId) co_return;
    hub.customerDisplayBridgeProvider().pushLean(
        pay_display::merchant(hub.tillCartProvider().state(), settings,
                              {.storeId = storeId, .amount = amount, .png = png}, channel.id, channel.name, payload));
    message_ = "สร้าง QR แล้ว · ตรวจ QR บนจอลูกค้า";
    changed();
    co_await showQrPopup(png, "QR ร้านค้า", channel.name, amount, channel.isPaotang(), false);
    co_return;
  }
  if (!canUseImageQr(channel)) {
    message_ = "ให้เจ้าของร้านบันทึกข้อมูล QR เป๋าตังในช่องทางชำระเงินก่อน";
    changed();
    co_return;
  }
  auto loading = services_.paymentQrs.load(channel.id, storeId);
  const auto bytes = co_await loading;
  // The right to use the picture is asked again because ownership can change while the picture
  // loads.
  if (!*alive || shopId() != storeId || !canUseImageQr(channel)) co_return;
  // The picture has gone since the last refresh. Dropping the id makes imageQrReady() false at
  // once, so the next tap is refused before any load.
  if (!bytes) {
    imageQrChannelIds_.erase(channel.id);
    message_ = missingPictureText(channel);
    changed();
    restorePayCustomerDisplay();
    co_return;
  }
  hub.customerDisplayBridgeProvider().pushLean(
      pay_display::picture(hub.tillCartProvider().state(), hub.membersProvider.value(), settings,
                           {.storeId = storeId, .amount = amount, .png = *bytes}, channel.id, channel.name));
  // Other uploaded pictures appear on the customer display alone. Paotang goes on to a popup and a
  // reminder to check the money received before confirming.
  if (!channel.isPaotang()) co_return;
  message_ = "ส่ง QR เป๋าตังแล้ว · ตรวจยอดรับเงินในถุงเงินก่อนยืนยัน";
  changed();
  co_await showQrPopup(*bytes, "QR ต้นฉบับของร้าน", channel.name, amount, false, true);
}

// The picture and texts are taken by value, so the coroutine owns them for as long as the popup is
// open.
Future<void> PaySheet::showQrPopup(Bytes png, std::string label, std::string name, double amount, bool paotangBill,
                                   bool paotangImage) {
  co_await showPayQrPopup(this, PayQrPopupContent{.png = std::move(png),
                                                  .label = std::move(label),
                                                  .name = std::move(name),
                                                  .amount = amount,
                                                  .paotangBill = paotangBill,
                                                  .paotangImage = paotangImage});
}

}  // namespace tamberlo
