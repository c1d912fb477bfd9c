#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/promotions/coupon_audience.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A shop's rule for printing a coupon on a receipt. A default-built value
// is the rule of a shop that stored none.
struct ReceiptCouponSettings {
  bool enabled = false;
  double earnMinSpend = 500;    // bill total that earns a coupon
  double discountAmount = 5;    // baht off per coupon
  double redeemMinSpend = 500;  // bill total on which a coupon can be used
  int64_t validDays = 30;       // days after the day of issue
  CouponAudience audience = CouponAudience::anyone;

  static ReceiptCouponSettings fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  // Whether a bill earns a coupon; billTotal is the goods total after the
  // bill's discount.
  bool qualifiesForIssue(bool isMember, double billTotal) const;
  // 23:59:59 local time, validDays days after the local day of issue.
  static DateTime expiryFor(const DateTime& issuedAt, int64_t validDays);

  bool operator==(const ReceiptCouponSettings&) const = default;
  size_t hash() const { return hashOf(enabled, earnMinSpend, discountAmount, redeemMinSpend, validDays, audience); }
};

}  // namespace tamberlo
