/*
 * Holds a shop's receipt-coupon rule: reads and writes it as JSON, decides whether a bill earns a
 * coupon and works out when that coupon runs out. The decision uses only the stored rule and its
 * arguments, while the expiry is a static calculation that takes its day count from the caller.
 */
#include "domain/models/promotions/receipt_coupon_settings.hpp"

#include <algorithm>

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

using json::Json;

// A bill a hair below the minimum still earns, so float noise never costs a
// customer the coupon.
constexpr double kSpendTolerance = 0.000000001;

}  // namespace

ReceiptCouponSettings ReceiptCouponSettings::fromJson(const Json& json) {
  // A default-built value supplies the fallbacks, so the defaults are kept in one place, the
  // struct.
  const ReceiptCouponSettings d;
  return {.enabled = json::readBool(json, "enabled", d.enabled),
          .earnMinSpend = json::readDouble(json, "earnMinSpend", d.earnMinSpend),
          .discountAmount = json::readDouble(json, "discountAmount", d.discountAmount),
          .redeemMinSpend = json::readDouble(json, "redeemMinSpend", d.redeemMinSpend),
          .validDays = json::readInt(json, "validDays", d.validDays),
          .audience = couponAudienceFromName(json::readString(json, "audience"))};
}

Json ReceiptCouponSettings::toJson() const {
  Json out;
  out["enabled"] = enabled;
  out["earnMinSpend"] = json::number(earnMinSpend);
  out["discountAmount"] = json::number(discountAmount);
  out["redeemMinSpend"] = json::number(redeemMinSpend);
  out["validDays"] = validDays;
  out["audience"] = toName(audience);
  return out;
}

bool ReceiptCouponSettings::qualifiesForIssue(bool isMember, double billTotal) const {
  if (!enabled) return false;
  // The negated comparisons also turn away NaN, for which a plain "<= 0" or "< 0" test would be
  // false and let the bill through.
  if (!(discountAmount > 0)) return false;
  if (!(earnMinSpend >= 0) || !(redeemMinSpend >= 0)) return false;
  // With a minimum of 500, a total of 499.9999999999 earns the coupon and 499.99 does not.
  if (billTotal + kSpendTolerance < earnMinSpend) return false;
  return audience == CouponAudience::anyone || isMember;
}

DateTime ReceiptCouponSettings::expiryFor(const DateTime& issuedAt, int64_t validDays) {
  const DateTime local = issuedAt.toLocal();
  const DateTime dayStart = DateTime::local(local.year(), local.month(), local.day());
  // Negative day counts act as 0, which means the end of the day of issue. Issued on 10 March at
  // 15:00 with 30 days, the coupon lasts until 9 April, 23:59:59.
  const DateTime last = dayStart.add(std::chrono::hours(24 * std::max<int64_t>(validDays, 0)));
  return DateTime::local(last.year(), last.month(), last.day(), 23, 59, 59);
}

}  // namespace tamberlo
