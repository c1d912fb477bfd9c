/*
 * Checks and stores one edited payment channel, choosing the place by what its QR is made of.
 * savePaymentChannel first compares the shop and, for owner-managed channels, the owner, then
 * takes one exit: the PromptPay callback, the picture store, the shop's settings for an existing
 * merchant box, or the device's merchant QR store for the rest. Refusals come back as results with
 * a message. The session and settings are read live from their holders, so the owner is asked
 * about again around the settings write, which may suspend.
 */
#include "services/settings/payment_channel_save_service.hpp"

#include <algorithm>

#include "platform/time/format_error.hpp"
#include "services/payments/line_pay_box_qr.hpp"
#include "services/payments/paotang_bill_payment_qr.hpp"
#include "services/payments/true_money_box_qr.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {
namespace {

using ChannelSaveOutcome = PaymentChannelSaveResult::Outcome;
using ChannelSave = PaymentChannelSaveService;

// The payload stays empty in a refusal, so a caller finds one only in a saved result.
PaymentChannelSaveResult refusedWith(ChannelSaveOutcome outcome, std::string message) {
  return {.outcome = outcome, .message = std::move(message)};
}

// No session gives an empty id, so a form opened without a session still matches while nobody is
// signed in.
std::string storeIdOf(const std::optional<StoreSession>& session) { return session ? session->storeId : std::string(); }

// A box form on a new channel does not count: without an original its payload goes to the device
// store instead of the shop's settings.
bool isMerchantBox(const PaymentChannelSaveRequest& request) {
  return request.original &&
         (request.form == PaymentChannelQrForm::trueMoneyBox || request.form == PaymentChannelQrForm::linePayBox ||
          request.form == PaymentChannelQrForm::paotang);
}

// The payload a box or kept QR is stored with; throws FormatError with the
// Thai reason for a box whose fields do not make one.
std::string boxPayload(const PaymentChannelSaveRequest& r) {
  switch (r.form) {
    case PaymentChannelQrForm::paotang:
      return PaotangBillPaymentQr::build(r.billerId, r.reference1, r.reference2, r.reference3);
    case PaymentChannelQrForm::trueMoneyBox:
      // Both references empty means the box was cleared, which is stored as no payload rather than
      // refused. With only one of them filled, build decides.
      if (r.reference1.empty() && r.reference2.empty()) return "";
      return TrueMoneyBoxQr::build(r.billerId, r.reference1, r.reference2);
    case PaymentChannelQrForm::linePayBox:
      // Here the first reference alone decides: if it is empty, the payload is empty even when the
      // other fields are filled.
      if (r.reference1.empty()) return "";
      return LinePayBoxQr::build(r.billerId, r.payload, r.reference1, r.reference2, r.reference3);
    case PaymentChannelQrForm::kept:
    case PaymentChannelQrForm::picture:
      break;
  }
  // A box QR left on a channel that is no longer one goes.
  if (TrueMoneyBoxQr::read(r.payload) || LinePayBoxQr::read(r.payload)) return "";
  return r.payload;
}

// A merchant box is shared through the shop's settings; the device's older
// copy goes once they are stored, while the owner who saved is still here.
Future<PaymentChannelSaveResult> storeMerchantBox(PaymentChannelSaveService::Parts parts,
                                                  PaymentChannelSaveRequest request, std::string payload) {
  if (!parts.isCurrentOwner(request.opening))
    co_return refusedWith(ChannelSaveOutcome::ownerOnly, ChannelSave::kOwnerOnly);
  // Works on a copy of the current settings, taken after the owner check, so everything but this
  // one channel is written back as it stands now.
  ShopSettings next = parts.settings.value();
  PaymentChannel channel = request.channel;
  channel.qrPayload = payload;
  auto found = std::find_if(next.paymentChannels.begin(), next.paymentChannels.end(),
                            [&channel](const PaymentChannel& c) { return c.id == channel.id; });
  if (found != next.paymentChannels.end()) {
    *found = channel;
  } else {
    next.paymentChannels.push_back(channel);
  }
  const bool stored = co_await parts.persistShopSettings(std::move(next));
  if (!stored) co_return refusedWith(ChannelSaveOutcome::refused, ChannelSave::kSettingsNotStored);
  // The settings are already stored at this point. Dropped only means that nothing is told and the
  // device's copy is left alone.
  if (!parts.isCurrentOwner(request.opening))
    co_return PaymentChannelSaveResult{.outcome = ChannelSaveOutcome::dropped};
  try {
    co_await parts.merchantQrs.save(channel.id, "", storeIdOf(request.opening));
  } catch (...) {
    // The shop's copy is stored: the device's is read only while that is empty.
  }
  co_return PaymentChannelSaveResult{.payload = std::move(payload)};
}

// Holds its own copy of the parts: the editor may go meanwhile.
Future<PaymentChannelSaveResult> savePaymentChannel(PaymentChannelSaveService::Parts parts,
                                                    PaymentChannelSaveRequest request) {
  // Compares shop ids, not people, so another staff member of the same shop passes here; the owner
  // check below covers the channels that need more.
  if (storeIdOf(parts.session.value()) != storeIdOf(request.opening)) {
    co_return refusedWith(ChannelSaveOutcome::refused, ChannelSave::kShopChanged);
  }
  // Either side being owner-managed is enough, so an edit can neither turn such a channel into a
  // free one nor the reverse without the owner.
  const bool ownerManaged =
      (request.original && request.original->isOwnerManaged()) || request.channel.isOwnerManaged();
  if (ownerManaged && !parts.isCurrentOwner(request.opening))
    co_return refusedWith(ChannelSaveOutcome::ownerOnly, ChannelSave::kOwnerOnly);
  // Comes before the form is looked at, so a request with this callback never reaches the QR
  // stores below. A false answer becomes dropped because the panel has told its own refusal.
  if (request.savePromptPay) {
    PaymentChannel channel = request.channel;
    channel.kind = PaymentChannelKind::promptPay;
    const bool stored = co_await request.savePromptPay(std::move(channel));
    co_return stored ? PaymentChannelSaveResult{} : PaymentChannelSaveResult{.outcome = ChannelSaveOutcome::dropped};
  }
  const std::string storeId = storeIdOf(request.opening);
  if (request.form == PaymentChannelQrForm::picture) {
    std::optional<bool> stored;
    // Removal wins over a new picture when both are given.
    if (request.pictureRemoved) {
      stored = co_await parts.pictures.clear(request.channel.id, storeId);
    } else if (request.picture) {
      stored = co_await parts.pictures.save(request.channel.id, *request.picture, storeId);
    }
    // An unset value is not equal to false, so an untouched picture counts as saved; only a clear
    // or save that answered false is refused.
    if (stored == false) co_return refusedWith(ChannelSaveOutcome::refused, ChannelSave::kPictureNotStored);
    co_return PaymentChannelSaveResult{};
  }
  std::string payload;
  try {
    // Built before either store is written, so fields that do not make a QR leave the stored data
    // as it was.
    payload = boxPayload(request);
  } catch (const FormatError& error) {
    co_return refusedWith(ChannelSaveOutcome::refused, error.message());
  }
  if (isMerchantBox(request)) {
    Future<PaymentChannelSaveResult> sharing = storeMerchantBox(parts, std::move(request), std::move(payload));
    PaymentChannelSaveResult shared = co_await sharing;
    co_return shared;
  }
  bool failed = false;
  try {
    // Writes the empty payload too, which replaces an old box QR on a channel that is no longer
    // one.
    co_await parts.merchantQrs.save(request.channel.id, payload, storeId);
  } catch (...) {
    failed = true;
  }
  if (failed) co_return refusedWith(ChannelSaveOutcome::refused, ChannelSave::kDeviceNotStored);
  co_return PaymentChannelSaveResult{.payload = std::move(payload)};
}

}  // namespace

// The coroutine gets its own Parts, but that copy still refers to the session, settings and both
// stores, so those must outlive the save even though this service need not.
Future<PaymentChannelSaveResult> PaymentChannelSaveService::save(PaymentChannelSaveRequest request) const {
  return savePaymentChannel(parts_, std::move(request));
}

}  // namespace tamberlo
