#pragma once

#include <string_view>

namespace tamberlo {

enum class CouponAudience { anyone, membersOnly };

const char* toName(CouponAudience audience);
// Exact names only; anything else is anyone.
CouponAudience couponAudienceFromName(std::string_view name);

}  // namespace tamberlo
