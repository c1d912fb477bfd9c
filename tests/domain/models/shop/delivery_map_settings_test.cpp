/*
 * Covers the settings behind map-based delivery fees: default rates, an optional shop position and
 * the distance between two points. The position counts only when both coordinates are present and
 * finite.
 */
#include "domain/models/shop/delivery_map_settings.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Unset coordinates are left out instead of being written as null.
TEST(DeliveryMapSettings, DefaultWritesOnlyTheRates) {
  EXPECT_EQ(DeliveryMapSettings{}.toJson().dump(), R"({"baseFee":20.0,"perKm":10.0,"freeKm":0.0,"minFee":30.0})");
}

TEST(DeliveryMapSettings, RoundTripWithPin) {
  const auto s = DeliveryMapSettings{}.copyWith({.shopLat = 13.7563, .shopLng = 100.5018, .freeKm = 2});
  const Json json = s.toJson();
  EXPECT_EQ(json.dump(),
            R"({"shopLat":13.7563,"shopLng":100.5018,"baseFee":20.0,"perKm":10.0,"freeKm":2.0,"minFee":30.0})");
  const auto back = DeliveryMapSettings::fromJson(json);
  EXPECT_EQ(back.shopLat, 13.7563);
  EXPECT_EQ(back.shopLng, 100.5018);
  EXPECT_EQ(back.freeKm, 2);
  EXPECT_TRUE(back.hasShopPin());
}

TEST(DeliveryMapSettings, ReadsMissingAndWrongTypes) {
  // A null rate takes its default just like a missing one, and whole numbers are read as doubles.
  // One coordinate alone is kept but doesn't make a pin.
  const auto s = DeliveryMapSettings::fromJson({{"shopLat", 13}, {"minFee", nullptr}, {"perKm", 12}});
  EXPECT_EQ(s.shopLat, 13.0);
  EXPECT_FALSE(s.shopLng);
  EXPECT_FALSE(s.hasShopPin());
  EXPECT_EQ(s.minFee, 30);
  EXPECT_EQ(s.perKm, 12.0);
  EXPECT_EQ(s.baseFee, 20);
  for (const Json& bad : {Json{{"shopLat", "13.7"}}, Json{{"baseFee", true}}, Json{{"freeKm", Json::array()}}}) {
    EXPECT_THROW(DeliveryMapSettings::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

// The clear flag removes both coordinates even when a new shopLat is given, while other changes in
// the same call still apply.
TEST(DeliveryMapSettings, ClearShopPinWinsOverNewCoordinates) {
  const auto pinned = DeliveryMapSettings{}.copyWith({.shopLat = 13, .shopLng = 100});
  const auto cleared = pinned.copyWith({.shopLat = 14, .baseFee = 25, .clearShopPin = true});
  EXPECT_FALSE(cleared.shopLat);
  EXPECT_FALSE(cleared.shopLng);
  EXPECT_EQ(cleared.baseFee, 25);
  EXPECT_EQ(pinned.copyWith({.shopLat = 14}).shopLng, 100);
}

TEST(DeliveryMapSettings, PinMustBeFinite) {
  EXPECT_FALSE(DeliveryMapSettings{}.copyWith({.shopLat = NAN, .shopLng = 100}).hasShopPin());
  EXPECT_FALSE(DeliveryMapSettings{}.copyWith({.shopLat = 13, .shopLng = INFINITY}).hasShopPin());
  // JSON has no NaN, so that coordinate is skipped and the finite one is still written.
  const Json json = DeliveryMapSettings{}.copyWith({.shopLat = NAN, .shopLng = 100}).toJson();
  EXPECT_FALSE(json.contains("shopLat"));
  EXPECT_EQ(json["shopLng"], 100.0);
}

TEST(DeliveryMapSettings, Haversine) {
  EXPECT_EQ(DeliveryMapSettings::haversineKm(13.75, 100.5, 13.75, 100.5), 0);
  // One degree along a meridian is 6371 * pi / 180, about 111.19 km.
  EXPECT_NEAR(DeliveryMapSettings::haversineKm(13, 100, 14, 100), 111.19, 0.01);
  // Opposite points on the equator are half a circumference apart, the largest distance possible.
  EXPECT_NEAR(DeliveryMapSettings::haversineKm(0, 0, 0, 180), M_PI * 6371, 1e-6);
}

}  // namespace
}  // namespace tamberlo
