/*
 * Checks the shop settings for coupons printed on receipts. qualifiesForIssue decides from the
 * settings, the membership and the bill total whether a sale earns a coupon, and expiryFor turns
 * the validity in days into the coupon's last moment. The settings are read from JSON with
 * defaults for missing keys.
 */
#include "domain/models/promotions/receipt_coupon_settings.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Enabled with default amounts, so a bill has to reach 500 and membership is not needed.
const ReceiptCouponSettings kOn{.enabled = true};

TEST(ReceiptCouponSettings, EmptyMapReadsDefaults) {
  const auto s = ReceiptCouponSettings::fromJson(Json::object());
  EXPECT_EQ(s, ReceiptCouponSettings{});
  EXPECT_EQ(s.toJson().dump(),
            R"({"enabled":false,"earnMinSpend":500.0,"discountAmount":5.0,"redeemMinSpend":500.0,"validDays":30,)"
            R"("audience":"anyone"})");
}

TEST(ReceiptCouponSettings, ReadsLooseNumbersAndExactAudience) {
  // A fractional day count is cut, not rounded: 7.9 gives 7. The same number as text is rejected
  // further down.
  EXPECT_EQ(ReceiptCouponSettings::fromJson(Json::parse(R"({"validDays":7.9})")).validDays, 7);
  // An audience name that is not matched exactly falls back to anyone, so a misspelt value opens
  // the coupon to non-members instead of failing the read.
  for (const char* name : {"members_only", "MembersOnly"}) {
    Json json = {{"audience", name}};
    EXPECT_EQ(ReceiptCouponSettings::fromJson(json).audience, CouponAudience::anyone) << name;
  }
  const ReceiptCouponSettings s{.enabled = true,
                                .earnMinSpend = 300,
                                .discountAmount = 20,
                                .redeemMinSpend = 0,
                                .validDays = 7,
                                .audience = CouponAudience::membersOnly};
  EXPECT_EQ(ReceiptCouponSettings::fromJson(s.toJson()), s);
  for (const char* text :
       {R"({"enabled":"true"})", R"({"earnMinSpend":"500"})", R"({"validDays":"7"})", R"({"audience":1})"}) {
    EXPECT_THROW(ReceiptCouponSettings::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

TEST(ReceiptCouponSettings, QualifiesForIssue) {
  struct Case {
    ReceiptCouponSettings settings;
    bool isMember;
    double billTotal;
    bool expected;
  };
  const ReceiptCouponSettings members{.enabled = true, .audience = CouponAudience::membersOnly};
  // A total short of 500 by a rounding error still qualifies, as 499.9999999999 does, but one
  // short by .01 does not. The discount must be above zero, and neither minimum spend may be
  // negative, whoever the customer is. A minimum of 0 is allowed, and then even a bill of 0 earns
  // a coupon.
  const Case cases[] = {
      {kOn, false, 500, true},
      {kOn, false, 499.9999999999, true},
      {kOn, false, 499.99, false},
      {members, false, 600, false},
      {members, true, 600, true},
      {ReceiptCouponSettings{}, true, 1000, false},
      {ReceiptCouponSettings{.enabled = true, .discountAmount = 0}, true, 1000, false},
      {ReceiptCouponSettings{.enabled = true, .earnMinSpend = -1}, true, 1000, false},
      {ReceiptCouponSettings{.enabled = true, .redeemMinSpend = -1}, true, 1000, false},
      {ReceiptCouponSettings{.enabled = true, .earnMinSpend = 0}, false, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.settings.qualifiesForIssue(c.isMember, c.billTotal), c.expected)
        << c.settings.toJson().dump() << " member=" << c.isMember << " bill=" << c.billTotal;
  }
}

TEST(ReceiptCouponSettings, ExpiryIsEndOfLocalDay) {
  struct Case {
    DateTime issuedAt;
    int64_t days;
    DateTime expected;
  };
  // The time of issue is dropped and days are counted on the calendar: 3 March plus 30 would be 33
  // March, which is 2 April, ending at 23:59:59. Negative days count as 0, so the coupon lasts
  // through its day of issue. The other cases cross a month end and a year end.
  const Case cases[] = {
      {DateTime::local(2026, 3, 3, 14, 20), 30, DateTime::local(2026, 4, 2, 23, 59, 59)},
      {DateTime::local(2026, 3, 3, 14, 20), 0, DateTime::local(2026, 3, 3, 23, 59, 59)},
      {DateTime::local(2026, 3, 3, 14, 20), -5, DateTime::local(2026, 3, 3, 23, 59, 59)},
      {DateTime::local(2026, 1, 31, 23, 30), 1, DateTime::local(2026, 2, 1, 23, 59, 59)},
      {DateTime::local(2026, 12, 31, 0, 0), 1, DateTime::local(2027, 1, 1, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptCouponSettings::expiryFor(c.issuedAt, c.days), c.expected)
        << c.issuedAt.toIso8601String() << " + " << c.days;
  }
}

}  // namespace
}  // namespace tamberlo
