#pragma once

#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/promotions/issued_coupon.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// A shop's issued coupons on the device: one JSON array, newest issue
// first, at most kCap. Shop codes are given in their normal form.
class IssuedCouponList {
 public:
  static constexpr size_t kCap = 400;

  IssuedCouponList(Preferences& preferences, AccountDeletionLocalFence& fence)
      : preferences_(preferences), fence_(fence) {}

  // Empty for no shop, nothing stored, or a value that does not read.
  std::vector<IssuedCoupon> load(const std::string& shop) const;
  // Replaces the coupon of the same code.
  Future<void> upsert(const std::string& shop, IssuedCoupon coupon);
  // Stores the coupons arranged. A write the fence or the
  // preferences store refuses is dropped without a word: the till must not
  // fail a sale over its coupon list.
  Future<void> store(std::string shop, std::vector<IssuedCoupon> coupons);

  // Newest issue first (coupons of one moment keep their order).
  static void order(std::vector<IssuedCoupon>& coupons);
  // In order, cut to the cap.
  static void arrange(std::vector<IssuedCoupon>& coupons);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
};

}  // namespace tamberlo
