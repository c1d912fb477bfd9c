/*
 * Builds or loads the QR for the current pay channel, sends it to the customer display and, for
 * most kinds, opens it in a popup over the sheet. refreshTransferQrFlag() fills the picture ids
 * and merchant payloads in the shared state, and openTransferQr() relies on those ids to refuse
 * early. The host supplies the channel, bill total and shop, and is told through changed() after
 * the state is written. Each step that awaits must then check that the page is alive and the shop
 * is the same before it touches either.
 */
#include "features/till/pay/pay_sheet_qr_flow.hpp"

#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_qr_popup.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "features/till/pay/pay_sheet_host.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/pay/pay_sheet_state.hpp"
#include "services/payments/merchant_qr.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {
namespace {

constexpr int kQrPngSize = 640;

// The two hints match the two ways a channel is set up: biller details for Paotang, an uploaded
// picture for the rest.
std::string missingPictureText(const PaymentChannel& channel) {
  return channel.isPaotang() ? "ตั้งค่า Biller ID รหัสร้านค้า และรหัสธุรกรรมถุงเงินในช่องทางชำระเงินก่อน"
                             : "อัปโหลดรูป QR " + channel.name + " ในช่องทางชำระเงินก่อน";
}

}  // namespace

bool PaySheetQrFlow::canUseImageQr(const PaymentChannel& channel) const {
  return pay_channels::canUseImageQr(channel, sheet_.isOwner());
}

// The id set is only as fresh as the last refresh, so a true result does not promise that the
// picture still loads; the push handles a missing one.
bool PaySheetQrFlow::imageQrReady() const {
  const PaymentChannel channel = sheet_.currentChannel();
  return canUseImageQr(channel) && state_.imageQrChannelIds.count(channel.id) > 0;
}

bool PaySheetQrFlow::merchantQr() const { return pay_channels::isMerchantQr(sheet_.currentChannel()); }

// Committed tenders are summed in satang and turned into baht only once, which keeps rounding out
// of the sum.
std::optional<double> PaySheetQrFlow::promptPayQrAmount() const {
  return pay_channels::qrAmount(sheet_.billTotal(), satangToBaht(pay_split::tenderedSatang(state_.tenders)),
                                state_.entry.paid());
}

// The checks are all started first and then awaited in the same order, so checks[i] always answers
// for candidates[i].
Future<void> PaySheetQrFlow::refreshTransferQrFlag() {
  auto alive = state_.alive;
  const std::string storeId = sheet_.shopId();
  const auto candidates =
      pay_channels::pictureCandidates(services_.shared.shopSettingsProvider.value(), sheet_.isOwner());
  std::vector<Future<bool>> checks;
  checks.reserve(candidates.size());
  for (const auto& id : candidates) checks.push_back(services_.paymentQrs.has(id, storeId));
  std::set<std::string> found;
  for (size_t i = 0; i < checks.size(); ++i) {
    const bool has = co_await checks[i];
    if (has) found.insert(candidates[i]);
  }
  auto loading = services_.merchantQrs.loadAll(storeId);
  auto payloads = co_await loading;
  // If the shop changed meanwhile, these results describe the old shop and are thrown away whole.
  if (!*alive || sheet_.shopId() != storeId) co_return;
  state_.imageQrChannelIds = std::move(found);
  state_.merchantQrPayloads = std::move(payloads);
  sheet_.changed();
}

Future<void> PaySheetQrFlow::openPromptPayQrAgain() {
  sheet_.tap();
  // The amount is worked out afresh on each call, so a QR opened again follows what is typed now.
  const auto amount = promptPayQrAmount();
  if (!amount) {
    state_.message = "กรอกยอดพร้อมเพย์ก่อนส่ง QR";
    sheet_.changed();
    co_return;
  }
  co_await pushPromptPayQrToCustomerDisplay(*amount);
}

// The order is validate, draw, save, push to the customer display, then open the popup. The future
// completes only after the popup's own future does, so a caller that awaits it waits for the popup
// too.
Future<void> PaySheetQrFlow::pushPromptPayQrToCustomerDisplay(double amount) {
  // Copies the shared pointer, not the flag: the state may be destroyed during an await, while
  // this copy stays readable.
  auto alive = state_.alive;
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  const std::string storeId = sheet_.shopId();
  if (storeId.empty() || storeId != settings.storeId) co_return;
  const std::string id = trimWhitespace(settings.promptPayId);
  // The id is checked after trimming, so stray spaces in the settings do not make a good id fail,
  // and the trimmed form goes into the payload.
  if (!PromptPayQr::isValidId(id)) {
    state_.message = "ตั้งค่าเลขพร้อมเพย์ที่ถูกต้องในช่องทางชำระเงินก่อน";
    sheet_.changed();
    sheet_.restorePayCustomerDisplay();
    co_return;
  }
  const std::string payload = PromptPayQr::buildPayload(id, amount);
  const Bytes png = PromptPayQr::toPng(payload, kQrPngSize);
  auto saved = services_.paymentQrs.save("promptpay", png, storeId);
  co_await saved;
  if (!*alive || sheet_.shopId() != storeId) co_return;
  services_.customerDisplay.pushLean(
      pay_display::promptPay(services_.cart.state(), services_.shared.membersProvider.value(), settings,
                             {.storeId = storeId, .amount = amount, .png = png}, payload));
  co_await showQrPopup(png, id, trimWhitespace(settings.promptPayName), amount, false, false);
}

// Refuses in order, first without an amount and then without a QR source, so nothing is saved or
// sent to the customer display for a request that cannot succeed.
Future<void> PaySheetQrFlow::openTransferQr() {
  sheet_.tap();
  const PaymentChannel channel = sheet_.currentChannel();
  const auto amount = promptPayQrAmount();
  if (!amount) {
    state_.message = "กรอกยอด" + channel.name + "ก่อนส่ง QR";
    sheet_.changed();
    co_return;
  }
  if (!imageQrReady() && !merchantQr()) {
    state_.message = missingPictureText(channel);
    sheet_.changed();
    co_return;
  }
  auto alive = state_.alive;
  bool failed = false;
  try {
    // Awaiting inside the try is what brings an exception from the push to the catch below;
    // without the await it would stay in the future.
    auto shown = pushTransferQrToCustomerDisplay(*amount);
    co_await shown;
  } catch (...) {
    failed = true;
  }
  if (failed && *alive) {
    state_.message = "สร้าง QR ไม่สำเร็จ กรุณาตรวจ QR ร้านค้า";
    sheet_.changed();
  }
}

Future<void> PaySheetQrFlow::pushTransferQrToCustomerDisplay(double amount) {
  auto alive = state_.alive;
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  const std::string storeId = sheet_.shopId();
  // Stops when no shop is open or the settings are for another one, before any channel data is
  // used.
  if (storeId.empty() || storeId != settings.storeId) co_return;
  const PaymentChannel channel = sheet_.currentChannel();
  if (pay_channels::isMerchantQr(channel)) {
    const std::string payload = MerchantQr::withAmount(channel.qrPayload, amount);
    const Bytes png = PromptPayQr::toPng(payload, kQrPngSize);
    auto saved = services_.paymentQrs.save(DeviceMerchantQrStore::kPicturePrefix + channel.id, png, storeId);
    co_await saved;
    // Saving took time, so the page and shop are confirmed before the display, the message and the
    // popup are touched.
    if (!*alive || sheet_.shopId() != storeId) co_return;
    services_.customerDisplay.pushLean(pay_display::merchant(services_.cart.state(), settings,
                                                             {.storeId = storeId, .amount = amount, .png = png},
                                                             channel.id, channel.name, payload));
    state_.message = "สร้าง QR แล้ว · ตรวจ QR บนจอลูกค้า";
    sheet_.changed();
    co_await showQrPopup(png, "QR ร้านค้า", channel.name, amount, channel.isPaotang(), false);
    co_return;
  }
  // Reached only by channels without a merchant QR. This method is public, so it cannot count on
  // the checks in openTransferQr().
  if (!canUseImageQr(channel)) {
    state_.message = "ให้เจ้าของร้านบันทึกข้อมูล QR เป๋าตังในช่องทางชำระเงินก่อน";
    sheet_.changed();
    co_return;
  }
  auto loading = services_.paymentQrs.load(channel.id, storeId);
  const auto bytes = co_await loading;
  if (!*alive || sheet_.shopId() != storeId || !canUseImageQr(channel)) co_return;
  // A load without a result corrects the shared set, tells the cashier what to set up and restores
  // the customer display.
  if (!bytes) {
    state_.imageQrChannelIds.erase(channel.id);
    state_.message = missingPictureText(channel);
    sheet_.changed();
    sheet_.restorePayCustomerDisplay();
    co_return;
  }
  services_.customerDisplay.pushLean(
      pay_display::picture(services_.cart.state(), services_.shared.membersProvider.value(), settings,
                           {.storeId = storeId, .amount = amount, .png = *bytes}, channel.id, channel.name));
  // The picture is already on the customer display here; only Paotang also needs the popup and the
  // reminder.
  if (!channel.isPaotang()) co_return;
  state_.message = "ส่ง QR เป๋าตังแล้ว · ตรวจยอดรับเงินในถุงเงินก่อนยืนยัน";
  sheet_.changed();
  co_await showQrPopup(*bytes, "QR ต้นฉบับของร้าน", channel.name, amount, false, true);
}

Future<void> PaySheetQrFlow::showQrPopup(Bytes png, std::string label, std::string name, double amount,
                                         bool paotangBill, bool paotangImage) {
  // Moving the parameters is fine because they are this coroutine's own copies and are not read
  // again.
  co_await showPayQrPopup(sheet_.widget(), PayQrPopupContent{.png = std::move(png),
                                                             .label = std::move(label),
                                                             .name = std::move(name),
                                                             .amount = amount,
                                                             .paotangBill = paotangBill,
                                                             .paotangImage = paotangImage});
}

}  // namespace tamberlo
