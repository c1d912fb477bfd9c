#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/promotions/issued_coupon.hpp"
#include "platform/async/future.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {

// The two coupon reads the till's cart makes before it takes a coupon.
struct TillCartCoupons {
  // The Thai refusal, or none when the coupon may be used on the amount.
  std::function<Future<std::optional<std::string>>(std::string code, bool isMember, std::string shop,
                                                   double goodsSubtotal)>
      validateForRedeem;
  std::function<Future<std::optional<IssuedCoupon>>(std::string shop, std::string code)> lookup;

  // Reads through the store, which must outlive the result.
  static TillCartCoupons of(ReceiptCouponStore& store) {
    return {.validateForRedeem =
                [&store](std::string code, bool isMember, std::string shop, double amount) {
                  return store.validateForRedeem(std::move(code), isMember, std::move(shop), amount);
                },
            .lookup = [&store](std::string shop,
                               std::string code) { return store.lookup(std::move(shop), std::move(code)); }};
  }
};

}  // namespace tamberlo
