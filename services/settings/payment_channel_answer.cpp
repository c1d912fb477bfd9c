/*
 * Turns a channel editor's answer into a new payment channel list plus at most one device write.
 * applyAnswer gives a copy of the service's parts to applyChannelAnswer, which takes one of three
 * paths: removal, addition or edit in place. An accepted list leaves through the request's handOn,
 * and the result carries only a notice. A removal clears the device's QR data before handOn, while
 * an addition calls handOn before it stores a picture, so a write that throws leaves the list
 * unchanged in the first case and already changed in the second.
 */
#include "services/settings/payment_channel_answer.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "services/settings/payment_channel_save_service.hpp"

namespace tamberlo {
namespace {

// The channel as the shop first had it, in its place or appended.
std::vector<PaymentChannel> resetChannelToBuiltin(std::vector<PaymentChannel> channels, const PaymentChannel& builtin) {
  auto found =
      std::find_if(channels.begin(), channels.end(), [&](const PaymentChannel& c) { return c.id == builtin.id; });
  if (found != channels.end()) {
    *found = builtin;
  } else {
    channels.push_back(builtin);
  }
  return channels;
}

Future<PaymentChannelAnswerResult> removeAnsweredChannel(PaymentChannelSaveService::Parts parts,
                                                         PaymentChannelAnswerRequest request) {
  // Refers into request, which lives in the coroutine's frame, so the id stays valid across the
  // await below. The caller has checked that original is set.
  const PaymentChannel& removed = *request.original;
  if (const auto builtin = PaymentChannel::builtinById(removed.id)) {
    // The list is handed on although the notice refuses the deletion, because the reset replaces
    // whatever was edited on this channel. The device stores are not touched.
    request.handOn(resetChannelToBuiltin(request.channels, *builtin));
    co_return PaymentChannelAnswerResult{.notice = "ช่องทาง " + builtin->name + " เป็นค่าเริ่มต้น · ลบไม่ได้"};
  }
  std::vector<PaymentChannel> next = request.channels;
  std::erase_if(next, [&](const PaymentChannel& c) { return c.id == removed.id; });
  // The channel stays listed unless its device QR data is gone first.
  co_await parts.merchantQrs.save(removed.id, "", request.storeId);
  // Reached only when the save above did not throw.
  request.handOn(std::move(next));
  co_return PaymentChannelAnswerResult{};
}

Future<PaymentChannelAnswerResult> addAnsweredChannel(PaymentChannelSaveService::Parts parts,
                                                      PaymentChannelAnswerRequest request, std::string name) {
  const bool hasTransfer = std::any_of(request.channels.begin(), request.channels.end(),
                                       [](const PaymentChannel& c) { return c.id == "transfer"; });
  const PaymentChannel& edited = request.edited;
  const std::string& icon = edited.iconKey;
  // With no transfer channel listed, a matching name or icon turns the new channel into the fixed
  // transfer entry, and the typed name is dropped. A channel named "X" with icon "bank" becomes id
  // "transfer"; if "transfer" is already listed, it stays an ordinary channel named X.
  const bool transfer = !hasTransfer && (name == "เงินโอน" || icon == "bank" || icon == "transfer");
  PaymentChannel added = transfer ? PaymentChannel{.id = "transfer", .name = "เงินโอน", .iconKey = "bank"}
                                  : PaymentChannel{.id = edited.id, .name = name, .iconKey = icon, .kind = edited.kind};
  added.enabled = edited.enabled;
  std::vector<PaymentChannel> next = request.channels;
  next.push_back(added);
  // Checked before handOn, so a refused addition leaves the list as it was.
  if (!request.owner && !PaymentChannel::ownerSettingsUnchanged(request.channels, next))
    co_return PaymentChannelAnswerResult{.notice = PaymentChannelSaveService::kOwnerChannelsFixed};
  request.handOn(std::move(next));
  if (!transfer) co_return PaymentChannelAnswerResult{};
  if (request.picture) co_await parts.pictures.save(edited.id, *request.picture, request.storeId);
  co_return PaymentChannelAnswerResult{.notice = PaymentChannelSaveService::kTransferRestored};
}

// Only a merchant box keeps the editor's QR payload in the list.
std::vector<PaymentChannel> withEditedChannel(std::vector<PaymentChannel> channels, const std::string& id,
                                              const PaymentChannel& edited, const std::string& name) {
  for (PaymentChannel& entry : channels) {
    if (entry.id != id) continue;
    // Asked of the listed entry before it is overwritten, so the edited channel cannot decide
    // whether its own payload is kept.
    const bool keepsPayload = entry.isTrueMoneyBox() || entry.isLinePayBox() || entry.isPaotang();
    entry = PaymentChannel{.id = entry.id,
                           .name = name,
                           .iconKey = edited.iconKey,
                           .kind = edited.kind,
                           .enabled = edited.enabled,
                           .qrPayload = keepsPayload ? edited.qrPayload : std::string()};
  }
  return channels;
}

// Holds its own copy of the parts: the card may go meanwhile.
Future<PaymentChannelAnswerResult> applyChannelAnswer(PaymentChannelSaveService::Parts parts,
                                                      PaymentChannelAnswerRequest request) {
  if (!request.save) {
    // A new channel that was not saved leaves nothing to remove, so handOn is not called.
    if (!request.original) co_return PaymentChannelAnswerResult{};
    Future<PaymentChannelAnswerResult> removing = removeAnsweredChannel(parts, std::move(request));
    PaymentChannelAnswerResult removed = co_await removing;
    co_return removed;
  }
  std::string name = trimWhitespace(request.edited.name);
  // A blank name ends the answer silently, with neither handOn nor a notice.
  if (name.empty()) co_return PaymentChannelAnswerResult{};
  if (!request.original) {
    Future<PaymentChannelAnswerResult> adding = addAnsweredChannel(parts, std::move(request), std::move(name));
    PaymentChannelAnswerResult added = co_await adding;
    co_return added;
  }
  request.handOn(withEditedChannel(request.channels, request.original->id, request.edited, name));
  co_return PaymentChannelAnswerResult{};
}

}  // namespace

Future<PaymentChannelAnswerResult> PaymentChannelSaveService::applyAnswer(PaymentChannelAnswerRequest request) const {
  return applyChannelAnswer(parts_, std::move(request));
}

}  // namespace tamberlo
