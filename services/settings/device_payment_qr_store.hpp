#pragma once

#include <optional>
#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The payment QR pictures (JPEG bytes) kept on this device for each shop and
// channel: the picture uploaded for a payment channel, "promptpay" for the
// PromptPay QR the pay sheet renders, "merchant_" + channel id for a
// channel's merchant QR. Never sent to the cloud; the demo shop has none.
//
// One JSON object per shop: channel id → {"mime", "b64"}.
class DevicePaymentQrStore {
 public:
  static constexpr const char* kMime = "image/jpeg";

  DevicePaymentQrStore(Preferences& preferences, AccountDeletionLocalFence& fence, Logger& logger)
      : preferences_(preferences), fence_(fence), logger_(logger) {}

  // The channel's picture; nullopt when there is none. Never fails.
  Future<std::optional<Bytes>> load(std::string channelId, std::string storeId);
  Future<bool> has(std::string channelId, std::string storeId);
  // True when stored. Throws DemoShopError for a demo shop.
  Future<bool> save(std::string channelId, Bytes bytes, std::string storeId);
  // True when there was nothing to clear or the removal was stored. Throws
  // DemoShopError for a demo shop.
  Future<bool> clear(std::string channelId, std::string storeId);

  // The stored media type of the channel's picture, "image/jpeg" when the
  // entry has none; nullopt without a picture.
  std::optional<std::string> mimeOf(const std::string& channelId, const std::string& storeId) const;

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Logger& logger_;
};

}  // namespace tamberlo
