#pragma once

#include <map>
#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {

// The merchant QR payloads (EMVCo texts) kept on this device per shop and
// payment channel. Only payloads that MerchantQr.parse accepts are kept;
// the transfer channel never has one. Never sent to the cloud.
class DeviceMerchantQrStore {
 public:
  static constexpr const char* kTransferChannel = "transfer";
  static constexpr const char* kNoShop = "เลือกร้านก่อนตั้งค่า QR รับเงิน";
  static constexpr const char* kTransferUsesPicture = "เงินโอนใช้รูป QR ที่อัปโหลดเท่านั้น";
  static constexpr const char* kNotStored = "บันทึกการตั้งค่า QR ในเครื่องไม่สำเร็จ";
  // The payment QR picture of a channel's merchant QR: this + channel id.
  static constexpr const char* kPicturePrefix = "merchant_";

  DeviceMerchantQrStore(Preferences& preferences, AccountDeletionLocalFence& fence, DevicePaymentQrStore& pictures)
      : preferences_(preferences), fence_(fence), pictures_(pictures) {}

  // Channel id → payload; empty when nothing usable is stored. Never fails.
  Future<std::map<std::string, std::string>> loadAll(std::string storeId);
  // The channel's payload, or "".
  Future<std::string> load(std::string channelId, std::string storeId);
  // An empty payload removes the channel's. Throws DemoShopError for a demo
  // shop, StateError or FormatError with the Thai message, and a refused
  // write unchanged. A stored change clears the channel's merchant picture.
  Future<void> save(std::string channelId, std::string payload, std::string storeId);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  DevicePaymentQrStore& pictures_;
};

}  // namespace tamberlo
