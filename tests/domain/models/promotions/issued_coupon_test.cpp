/*
 * Checks the life of one coupon: issued, usable until its expiry, then marked as redeemed. The
 * state lives in the coupon, while the current time is passed in as a clock, so the tests move the
 * clock instead of editing the coupon. The JSON form leaves out what has not happened yet, and
 * reading fills in missing times without consulting a clock.
 */
#include "domain/models/promotions/issued_coupon.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

class IssuedCouponTest : public ::testing::Test {
 protected:
  // The clock stands between the issue and expiry of fresh, so fresh is usable until a test moves
  // the clock or redeems a copy.
  FixedClock clock{DateTime::local(2026, 3, 10, 12)};
  const IssuedCoupon fresh{.code = "ABC12",
                           .storeId = "s",
                           .discountAmount = 5,
                           .redeemMinSpend = 500,
                           .issuedAt = DateTime::local(2026, 3, 3, 10),
                           .expiresAt = DateTime::local(2026, 4, 2, 23, 59, 59)};
};

// Optional values that are unset, including memberId and issuedSaleId, get no key at all rather
// than a null.
TEST_F(IssuedCouponTest, NeverRedeemedWritesNoRedemptionKeys) {
  EXPECT_EQ(fresh.toJson().dump(),
            R"({"code":"ABC12","storeId":"s","discountAmount":5.0,"redeemMinSpend":500.0,"audience":"anyone",)"
            R"("issuedAt":"2026-03-03T10:00:00.000","expiresAt":"2026-04-02T23:59:59.000","redeemed":false})");
  EXPECT_EQ(IssuedCoupon::fromJson(fresh.toJson()).toJson(), fresh.toJson());
}

TEST_F(IssuedCouponTest, MarkingUsedSetsAllThree) {
  // redeemed is not passed, yet the copy has it set: giving the redemption details through
  // copyWith is what marks the coupon as used.
  const auto used = fresh.copyWith({.redeemedAt = DateTime::local(2026, 3, 9, 8), .redeemedSaleId = "sale_2"});
  EXPECT_TRUE(used.redeemed);
  const auto json = used.toJson();
  EXPECT_EQ(json["redeemed"], true);
  EXPECT_EQ(json["redeemedAt"], "2026-03-09T08:00:00.000");
  EXPECT_EQ(json["redeemedSaleId"], "sale_2");
  EXPECT_FALSE(used.isUsable(clock));
  EXPECT_TRUE(fresh.isUsable(clock));
  const auto back = IssuedCoupon::fromJson(json);
  EXPECT_EQ(back, used);
  EXPECT_EQ(back.redeemedAt, used.redeemedAt);

  IssuedCoupon withSale = fresh;
  withSale.issuedSaleId = "sale_1";
  withSale.memberId = "m_1";
  EXPECT_EQ(IssuedCoupon::fromJson(withSale.toJson()).toJson(), withSale.toJson());
}

TEST_F(IssuedCouponTest, ReadsCodeInCapitalsAndEpochForMissingTimes) {
  // The three times are unusable in different ways. An unreadable issuedAt and an absent expiresAt
  // become the epoch, which makes the coupon count as expired, while an unreadable redeemedAt is
  // treated as not set.
  const auto c = IssuedCoupon::fromJson(Json::parse(R"({"code":"abc12","issuedAt":"bad","redeemedAt":"bad"})"));
  EXPECT_EQ(c.code, "ABC12");
  EXPECT_EQ(c.issuedAt, DateTime::fromMicrosecondsSinceEpoch(0));
  EXPECT_EQ(c.expiresAt, DateTime::fromMicrosecondsSinceEpoch(0));
  EXPECT_EQ(c.redeemedAt, std::nullopt);
  EXPECT_TRUE(c.isExpired(clock));
  EXPECT_FALSE(c.isUsable(clock));
}

// The expiry instant itself still counts as valid; one millisecond later the coupon has expired.
TEST_F(IssuedCouponTest, ExpiresAfterItsLastMoment) {
  clock.set(fresh.expiresAt);
  EXPECT_FALSE(fresh.isExpired(clock));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(fresh.isExpired(clock));
}

TEST_F(IssuedCouponTest, WrongTypeFailsTheRead) {
  for (const char* text : {R"({"code":1})", R"({"storeId":false})", R"({"discountAmount":"5"})",
                           R"({"redeemed":"true"})", R"({"redeemedAt":5})", R"({"memberId":1})", R"({"audience":0})"}) {
    EXPECT_THROW(IssuedCoupon::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

// Amount and member may differ between equal coupons, but one second of difference in expiry makes
// them unequal.
TEST_F(IssuedCouponTest, EqualityOverCodeShopStateAndExpiry) {
  IssuedCoupon other = fresh;
  other.discountAmount = 10;
  other.memberId = "m";
  EXPECT_EQ(other, fresh);
  other.expiresAt = other.expiresAt.add(std::chrono::seconds(1));
  EXPECT_NE(other, fresh);
}

}  // namespace
}  // namespace tamberlo
