#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/promotions/coupon_audience.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A coupon printed on a receipt, with whether it has been used.
struct IssuedCoupon {
  std::string code;  // capitals
  std::string storeId;
  double discountAmount = 0;
  double redeemMinSpend = 0;
  CouponAudience audience = CouponAudience::anyone;
  // An unreadable time reads as the epoch, so such a coupon is expired.
  DateTime issuedAt;
  DateTime expiresAt;  // the last moment it can be used
  std::optional<std::string> issuedSaleId;
  std::optional<std::string> issuedReceiptNo;
  std::optional<std::string> memberId;
  bool redeemed = false;
  std::optional<DateTime> redeemedAt;
  std::optional<std::string> redeemedSaleId;

  static IssuedCoupon fromJson(const nlohmann::ordered_json& json);
  // The optional texts and redeemedAt are written only when present.
  nlohmann::ordered_json toJson() const;

  // The coupon marked as used on a sale.
  struct Patch {
    std::optional<DateTime> redeemedAt;
    std::optional<std::string> redeemedSaleId;
  };
  IssuedCoupon copyWith(const Patch& patch) const;

  bool isExpired(const Clock& clock) const { return clock.now().isAfter(expiresAt); }
  bool isUsable(const Clock& clock) const { return !redeemed && !isExpired(clock); }

  bool operator==(const IssuedCoupon& o) const {
    return code == o.code && storeId == o.storeId && redeemed == o.redeemed && expiresAt == o.expiresAt;
  }
  size_t hash() const { return hashOf(code, storeId, redeemed, expiresAt); }
};

}  // namespace tamberlo
