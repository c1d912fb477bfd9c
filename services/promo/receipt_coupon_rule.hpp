#pragma once

#include <map>
#include <string>

#include "domain/models/promotions/receipt_coupon_settings.hpp"
#include "platform/storage/preferences.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// A shop's coupon rule: on the device, in the field "receiptCoupon" of the
// shop's profile document, and in a cache filled by every local read and
// save for the whole run. Shop codes are given in their normal form; cloud
// trouble never fails an operation.
class ReceiptCouponRule {
 public:
  ReceiptCouponRule(Preferences& preferences, StoreCloud cloud) : preferences_(preferences), cloud_(std::move(cloud)) {}

  // The cached rule, else the device's.
  ReceiptCouponSettings loadLocal(const std::string& shop);
  // The device's rule, replaced by the cloud's when the profile holds one;
  // an enabled rule the cloud lacks is pushed.
  Future<ReceiptCouponSettings> load(std::string shop);
  // StateError "บันทึกข้อมูลในเครื่องไม่สำเร็จ" when the device refuses the
  // rule: then nothing is cached or pushed.
  Future<void> save(ReceiptCouponSettings rule, std::string shop);

 private:
  // The device's rule, read afresh; the cached one or the defaults when
  // nothing readable is stored.
  ReceiptCouponSettings readDevice(const std::string& shop);
  // Caches and stores the cloud's rule; a refused write is dropped.
  Future<void> keepFromCloud(std::string shop, ReceiptCouponSettings rule);
  Future<ReceiptCouponSettings> pull(std::string shop, ReceiptCouponSettings device);
  Future<void> push(std::string shop, ReceiptCouponSettings rule);
  ReceiptCouponSettings cachedOrDefault(const std::string& shop) const;

  Preferences& preferences_;
  StoreCloud cloud_;
  std::map<std::string, ReceiptCouponSettings> cache_;
};

}  // namespace tamberlo
