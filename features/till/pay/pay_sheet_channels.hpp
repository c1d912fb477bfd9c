#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"

namespace tamberlo {

// Which tenders the pay sheet offers and which QR each may show.
namespace pay_channels {

inline constexpr const char* kMemberCredit = "member_credit";
inline constexpr const char* kTransfer = "transfer";
inline constexpr const char* kCash = "cash";

// The store-credit tender the sheet adds when the shop's list lacks it.
PaymentChannel memberCreditChannel();

// A real shop whose settings are loaded: its enabled channels with the
// payloads stored on this device; cash only for the demo shop, without a
// session or while the settings are another shop's.
std::vector<PaymentChannel> enabledChannels(const std::optional<StoreSession>& session, const ShopSettings& settings,
                                            const std::map<std::string, std::string>& devicePayloads);
// The offered channel of that id, else the first offered one.
PaymentChannel selected(const std::vector<PaymentChannel>& offered, const std::string& channelId);

// An uploaded picture; an owner-managed one only for the owner.
bool canUseImageQr(const PaymentChannel& channel, bool isOwner);
bool isMerchantQr(const PaymentChannel& channel);

// The amount a QR asks for: the entry capped at what remains, else what
// remains; none when nothing remains.
std::optional<double> qrAmount(double due, double tendered, double entered);

// The channels whose uploaded picture the sheet looks for on this device.
std::vector<std::string> pictureCandidates(const ShopSettings& settings, bool isOwner);

}  // namespace pay_channels
}  // namespace tamberlo
