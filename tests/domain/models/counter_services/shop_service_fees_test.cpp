/*
 * Checks the fee table of the counter services: choosing a fee by amount, splitting it into fee
 * and VAT, and storing the settings as JSON. An amount first selects a tier, and the resulting fee
 * is then charged with VAT according to the switch of its service kind. Most expected tiers are
 * the built-in defaults, which also stand in for missing stored values.
 */
#include "domain/models/counter_services/shop_service_fees.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Kind = ShopServiceKind;

struct FeeCase {
  double amount;
  double fee;
};

TEST(ShopServiceFees, TransferTiersAtAndJustAboveEachBound) {
  const ShopServiceFees fees;
  // Upper bounds are inclusive, so 1000 costs 15 and 1000.01 already costs 20. Above the last
  // bound the last fee still applies: 45000 costs 150.
  const FeeCase cases[] = {
      {0.01, 15},      {1000, 15},    {1000.01, 20},   {2000, 20},    {2000.01, 25},   {3000, 25},    {3000.01, 30},
      {4000, 30},      {4000.01, 40}, {5000, 40},      {5000.01, 50}, {7500, 50},      {7500.01, 70}, {10000, 70},
      {10000.01, 100}, {15000, 100},  {15000.01, 150}, {30000, 150},  {30000.01, 150}, {45000, 150},
  };
  for (const auto& c : cases) EXPECT_EQ(fees.transferFee(c.amount), c.fee) << c.amount;
}

TEST(ShopServiceFees, TopupTiersAtAndJustAboveEachBound) {
  const ShopServiceFees fees;
  const FeeCase cases[] = {{1, 3}, {99, 3}, {99.01, 5}, {100, 5}, {999999, 5}, {1000000, 5}};
  for (const auto& c : cases) EXPECT_EQ(fees.topupFee(c.amount), c.fee) << c.amount;
}

TEST(ShopServiceFees, FeeForHandlesEmptyUnsortedAndNonPositive) {
  // The tiers are put in order of their bounds before the search. Taken as listed, 500 would match
  // the 3000 tier first and cost 25 instead of 15.
  const std::vector<ServiceFeeTier> unsorted = {{3000, 25}, {1000, 15}, {2000, 20}};
  // 9000 lies above all bounds and takes the fee of the highest one, 25. Zero and negative amounts
  // cost nothing.
  const FeeCase cases[] = {{500, 15}, {1000, 15}, {1500, 20}, {2500, 25}, {9000, 25}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(ShopServiceFees::feeFor(unsorted, c.amount), c.fee) << c.amount;
  EXPECT_EQ(ShopServiceFees::feeFor({}, 500), 0);
  // Equal bounds keep their listed order: the first one listed wins.
  EXPECT_EQ(ShopServiceFees::feeFor({{100, 7}, {100, 9}}, 50), 7);
}

TEST(ShopServiceFees, FeeForKeepsAStrictOrderWithNaNBounds) {
  // NaN compares false with everything, which would break the strict ordering that the standard
  // sorts require. Such bounds therefore go last, in listed order.
  const std::vector<ServiceFeeTier> tiers = {{NAN, 99}, {1000, 15}, {NAN, 98}, {2000, 20}};
  EXPECT_EQ(ShopServiceFees::feeFor(tiers, 1500), 20);
  // 5000 is above both real bounds and no amount is at or below NaN, so the last tier in order
  // applies, which is the one with 98.
  EXPECT_EQ(ShopServiceFees::feeFor(tiers, 5000), 98);
}

struct ChargeCase {
  // The fee goes in, and the other three numbers come out with before + vat equal to total in each
  // row.
  double fee;
  bool included;
  double before, vat, total;
};

TEST(ShopServiceFees, ChargeWithVatAddedOrIncluded) {
  // With VAT included, 15 / 1.07 is 14.0187, rounded to 14.02, and the VAT is the rest, 0.98. With
  // VAT added, the fee is rounded first: 10.006 becomes 10.01, its VAT of 0.7007 becomes 0.70, and
  // the total is 10.71.
  const ChargeCase cases[] = {
      {15, false, 15, 1.05, 16.05},        {20, false, 20, 1.40, 21.40},        {100, false, 100, 7.00, 107.00},
      {15, true, 14.02, 0.98, 15},         {20, true, 18.69, 1.31, 20},         {100, true, 93.46, 6.54, 100},
      {10.004, false, 10.00, 0.70, 10.70}, {10.006, false, 10.01, 0.70, 10.71},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fee << (c.included ? " included" : " added"));
    // The transfer switch has to be turned on, because it is off by default and no VAT would be
    // worked out.
    const auto fees = ShopServiceFees{}.copyWith({.transferVatEnabled = true, .feesIncludeVat = c.included});
    const auto charge = fees.charge(Kind::transfer, c.fee, 0.07);
    EXPECT_NEAR(charge.feeBeforeVat, c.before, 1e-9);
    EXPECT_NEAR(charge.feeVat, c.vat, 1e-9);
    EXPECT_NEAR(charge.feeTotal, c.total, 1e-9);
  }
}

TEST(ShopServiceFees, ChargeUsesOnlyTheKindsSwitch) {
  const auto billOnly = ShopServiceFees{}.copyWith({.billPayVatEnabled = true});
  const auto billCharge = billOnly.charge(Kind::billPay, 15, 0.07);
  EXPECT_NEAR(billCharge.feeTotal, 16.05, 1e-9);
  EXPECT_NEAR(billCharge.feeVat, 1.05, 1e-9);

  // Both other switches are on, and the bill payment must still come out without VAT.
  const auto othersOn = ShopServiceFees{}.copyWith({.transferVatEnabled = true, .topupVatEnabled = true});
  const auto noVat = othersOn.charge(Kind::billPay, 15, 0.07);
  EXPECT_EQ(noVat.feeBeforeVat, 15);
  EXPECT_EQ(noVat.feeVat, 0);
  EXPECT_EQ(noVat.feeTotal, 15);

  // The switch is on here, so the zero rate alone has to leave the fee unchanged.
  const auto zeroRate = othersOn.charge(Kind::topup, 5, 0);
  EXPECT_EQ(zeroRate.feeVat, 0);
  EXPECT_EQ(zeroRate.feeTotal, 5);
}

TEST(ShopServiceFees, JsonRoundTripKeepsStoredOrderAndNumberForms) {
  // The tiers are listed out of order on purpose: sorting belongs to the fee search, and the
  // stored list keeps the order it was given.
  const auto fees = ShopServiceFees{}.copyWith({.transferTiers = std::vector<ServiceFeeTier>{{3000, 25}, {1000, 15}},
                                                .billPayFee = 20,
                                                .topupVatEnabled = true});
  const Json json = fees.toJson();
  EXPECT_EQ(json.dump(),
            R"({"transferTiers":[{"upTo":3000.0,"fee":25.0},{"upTo":1000.0,"fee":15.0}],)"
            R"("topupTiers":[{"upTo":99.0,"fee":3.0},{"upTo":999999.0,"fee":5.0}],"billPayFee":20.0,)"
            R"("transferVatEnabled":false,"topupVatEnabled":true,"billPayVatEnabled":false,"feesIncludeVat":false})");
  EXPECT_EQ(ShopServiceFees::fromJson(json), fees);
}

TEST(ShopServiceFees, ReadsMissingAndWronglyTypedValues) {
  const ShopServiceFees defaults;
  EXPECT_EQ(ShopServiceFees::fromJson(Json::object()), defaults);
  // An empty list, a value that is no list and a null all give the default tiers. Kept empty, the
  // list would make each fee 0, as feeFor does with no tiers.
  EXPECT_EQ(ShopServiceFees::fromJson({{"transferTiers", Json::array()}}).transferTiers, defaults.transferTiers);
  EXPECT_EQ(ShopServiceFees::fromJson({{"transferTiers", "x"}}).transferTiers, defaults.transferTiers);
  EXPECT_EQ(ShopServiceFees::fromJson({{"topupTiers", nullptr}}).topupTiers, defaults.topupTiers);
  EXPECT_EQ(ShopServiceFees::fromJson({{"billPayFee", 20}}).billPayFee, 20.0);
  EXPECT_EQ(ShopServiceFees::fromJson({{"billPayFee", nullptr}}).billPayFee, 15.0);
  // Only a JSON true turns the flag on; anything else reads as off without an error.
  for (const Json& flag : {Json("true"), Json(1), Json(nullptr)}) {
    EXPECT_FALSE(ShopServiceFees::fromJson({{"feesIncludeVat", flag}}).feesIncludeVat) << flag.dump();
  }
  EXPECT_TRUE(ShopServiceFees::fromJson({{"feesIncludeVat", true}}).feesIncludeVat);

  // Once there is a list, its items are read strictly: an item that is no object, a tier without a
  // fee and a bound given as text all throw.
  for (const Json& bad : {Json{{"transferTiers", {5}}}, Json{{"topupTiers", {{{"upTo", 99}}}}},
                          Json{{"transferTiers", {{{"upTo", "99"}, {"fee", 3}}}}}, Json{{"billPayFee", "20"}}}) {
    EXPECT_THROW(ShopServiceFees::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(ShopServiceFees, NonFiniteNumbersNeverReachTheStoredForm) {
  const auto fees = ShopServiceFees{}.copyWith(
      {.transferTiers = std::vector<ServiceFeeTier>{{1000, 15}, {INFINITY, 20}, {2000, NAN}}, .billPayFee = NAN});
  const Json json = fees.toJson();
  EXPECT_EQ(json["transferTiers"].dump(), R"([{"upTo":1000.0,"fee":15.0}])");
  EXPECT_FALSE(json.contains("billPayFee"));
  const auto back = ShopServiceFees::fromJson(json);
  EXPECT_EQ(back.billPayFee, 15);
  EXPECT_EQ(back.transferTiers, (std::vector<ServiceFeeTier>{{1000, 15}}));
}

}  // namespace
}  // namespace tamberlo
