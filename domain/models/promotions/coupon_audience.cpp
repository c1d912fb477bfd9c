/*
 * Translates coupon audiences to and from their text names, using one table for both directions so
 * that a written name reads back as the same audience.
 */
#include "domain/models/promotions/coupon_audience.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

constexpr std::pair<CouponAudience, const char*> kNames[] = {
    {CouponAudience::anyone, "anyone"},
    {CouponAudience::membersOnly, "membersOnly"},
};

}  // namespace

const char* toName(CouponAudience audience) { return json::enumName(audience, kNames); }

CouponAudience couponAudienceFromName(std::string_view name) {
  return json::enumFromName(name, kNames, CouponAudience::anyone);
}

}  // namespace tamberlo
