#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/promotions/receipt_coupon_settings.hpp"
#include "services/promo/issued_coupon_list.hpp"
#include "services/promo/receipt_coupon_code.hpp"
#include "services/promo/receipt_coupon_rule.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// Receipt coupons of every shop: issued while a qualifying sale completes,
// looked up and checked when a code is typed or scanned, marked used after
// the sale. Coupons live on the device and one document each in
// "shopCoupons/{storeId}/issued". Every operation takes the shop code in
// any form; an empty code means no shop. Cloud trouble never fails an
// operation: it leaves one debug line and the device's data answers. One
// object serves the till, the sale completion and the settings hydration;
// its only state is the rule cache.
class ReceiptCouponStore {
 public:
  // Draws after the first when the code is already on the device's list.
  static constexpr int kRedraws = 5;

  ReceiptCouponStore(Preferences& preferences, StoreCloud cloud);

  static std::string generateCode() { return ReceiptCouponCode::generate(); }
  static std::string normalizeCode(std::string_view text) { return ReceiptCouponCode::normalize(text); }
  static bool looksLikeCode(std::string_view text) { return ReceiptCouponCode::looksLike(text); }

  Future<IssuedCoupon> issue(DateTime issuedAt, std::optional<std::string> memberId, std::string receiptNo,
                             std::string saleId, ReceiptCouponSettings rule, std::string shop);
  // The cloud's coupon first (kept on the device), else the device's.
  Future<std::optional<IssuedCoupon>> lookup(std::string shop, std::string code);
  // The Thai refusal, or none when the coupon may be used on the amount.
  Future<std::optional<std::string>> validateForRedeem(std::string code, bool isMember, std::string shop,
                                                       double amount);
  // Nothing for an unknown code or a coupon already used.
  Future<void> markRedeemed(DateTime redeemedAt, std::string code, std::string saleId, std::string shop);
  // The device's coupons merged with every one the cloud holds, newest
  // first; the device keeps only the newest of them.
  Future<std::vector<IssuedCoupon>> listIssued(std::string shop);

  Future<ReceiptCouponSettings> loadSettingsLocal(std::string shop);
  Future<ReceiptCouponSettings> loadSettings(std::optional<std::string> shop);
  // Fails when the device refuses the rule; a cloud failure is only logged.
  Future<void> saveSettings(ReceiptCouponSettings rule, std::optional<std::string> shop);
  // loadSettings as the shop-settings hydration calls it; the store must
  // outlive the function.
  std::function<Future<void>(const std::string& storeId)> settingsLoader();

 private:
  bool reachesCloud(const std::string& shop) const;
  Future<std::optional<IssuedCoupon>> lookupCloud(std::string shop, std::string code);
  Future<std::vector<IssuedCoupon>> mergeCloud(std::string shop, std::vector<IssuedCoupon> local);
  // Started without waiting; a failure is a debug line.
  void pushIssued(IssuedCoupon coupon);
  Future<void> pushIssuedNow(IssuedCoupon coupon);

  StoreCloud cloud_;
  IssuedCouponList issued_;
  ReceiptCouponRule rule_;
};

}  // namespace tamberlo
