/*
 * Decides which payment channels a shop offers, which one is selected and how much a QR should ask
 * for. enabledChannels filters the shop's settings and attaches QR payloads; selected then
 * resolves an id against that list. The functions keep no state.
 */
#include "features/till/pay/pay_sheet_channels.hpp"

#include <algorithm>

#include "core/demo_shop.hpp"

namespace tamberlo::pay_channels {
namespace {

// Amounts are doubles here, so a remainder this small counts as zero.
constexpr double kTolerance = 1e-9;

std::vector<PaymentChannel> cashOnly() {
  std::vector<PaymentChannel> out;
  for (const auto& channel : PaymentChannel::builtins()) {
    if (channel.kind == PaymentChannelKind::cash) out.push_back(channel);
  }
  return out;
}

// The transfer channel gets no payload here even if the device holds one. Owner-managed merchants
// carry their own; others use this device's, or empty.
std::string payloadFor(const PaymentChannel& channel, const std::map<std::string, std::string>& devicePayloads) {
  if (channel.id == kTransfer) return {};
  if (channel.isOwnerManagedMerchant()) return channel.qrPayload;
  const auto found = devicePayloads.find(channel.id);
  return found == devicePayloads.end() ? std::string() : found->second;
}

}  // namespace

PaymentChannel memberCreditChannel() {
  return PaymentChannel{
      .id = kMemberCredit, .name = "เงินเซนต์", .iconKey = "wallet", .kind = PaymentChannelKind::custom, .enabled = true};
}

std::vector<PaymentChannel> enabledChannels(const std::optional<StoreSession>& session, const ShopSettings& settings,
                                            const std::map<std::string, std::string>& devicePayloads) {
  const std::string shopId = session ? session->storeId : std::string();
  // Settings that still belong to another shop are not used, so its channels and payloads can't be
  // offered here.
  if (shopId.empty() || DemoShop::isDemo(shopId) || settings.storeId != shopId) return cashOnly();
  std::vector<PaymentChannel> offered;
  for (const auto& channel : PaymentChannel::ensureBuiltins(settings.paymentChannels)) {
    if (!channel.enabled) continue;
    offered.push_back(channel.copyWith({.qrPayload = payloadFor(channel, devicePayloads)}));
  }
  // With every channel switched off, the built-in ones are offered, so the list isn't left empty.
  if (offered.empty()) offered = PaymentChannel::builtins();
  const bool hasCredit =
      std::any_of(offered.begin(), offered.end(), [](const PaymentChannel& c) { return c.id == kMemberCredit; });
  if (!hasCredit) offered.push_back(memberCreditChannel());
  return offered;
}

// An id no longer offered falls back to the first channel, and an empty list to cash.
PaymentChannel selected(const std::vector<PaymentChannel>& offered, const std::string& channelId) {
  for (const auto& channel : offered) {
    if (channel.id == channelId) return channel;
  }
  return offered.empty() ? PaymentChannel{.id = kCash, .name = "เงินสด", .kind = PaymentChannelKind::cash}
                         : offered.front();
}

bool canUseImageQr(const PaymentChannel& channel, bool isOwner) {
  if (!channel.usesUploadedQr()) return false;
  return !channel.isOwnerManagedMerchant() || isOwner;
}

bool isMerchantQr(const PaymentChannel& channel) { return !channel.usesUploadedQr() && !channel.qrPayload.empty(); }

// With 500 due and 200 tendered, entering 400 gives 300, entering nothing also gives 300, and
// entering 100 gives 100. Nothing is returned once the bill is covered.
std::optional<double> qrAmount(double due, double tendered, double entered) {
  const double remaining = due - tendered;
  if (remaining <= kTolerance) return std::nullopt;
  if (entered > kTolerance) return std::min(entered, remaining);
  return remaining;
}

// The transfer id leads even when the settings hold no such channel.
std::vector<std::string> pictureCandidates(const ShopSettings& settings, bool isOwner) {
  std::vector<std::string> ids{kTransfer};
  for (const auto& channel : settings.paymentChannels) {
    if (channel.id == kTransfer || (isOwner && channel.isPaotang())) ids.push_back(channel.id);
  }
  return ids;
}

}  // namespace tamberlo::pay_channels
