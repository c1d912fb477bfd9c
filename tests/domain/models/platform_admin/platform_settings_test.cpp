/*
 * Checks the platform-wide settings record: its defaults, its JSON form and its equality. No clock
 * is involved, since the record holds no time.
 */
#include "domain/models/platform_admin/platform_settings.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(PlatformSettings, EmptyMapReadsDefaults) {
  const auto s = PlatformSettings::fromJson(Json::object());
  EXPECT_EQ(s.toJson(), PlatformSettings{}.toJson());
  // The dump pins the key order as well as the values, because ordered_json keeps insertion order.
  EXPECT_EQ(s.toJson().dump(), R"({"platformName":"TAMBERLO","supportPhone":"02-000-0000","supportLine":"@tamberlo",)"
                               R"("allowShopSelfSignup":true,"maintenanceMode":false,"announcement":""})");
}

TEST(PlatformSettings, RoundTripsAndComparesItsFields) {
  const PlatformSettings s{.platformName = "P",
                           .supportPhone = "1",
                           .supportLine = "@x",
                           .allowShopSelfSignup = false,
                           .maintenanceMode = true,
                           .announcement = "ปิดปรับปรุง"};
  EXPECT_EQ(PlatformSettings::fromJson(s.toJson()).toJson(), s.toJson());
  // The parsed map leaves out supportLine and allowShopSelfSignup, so these read as defaults that
  // differ from s. The objects still compare equal, which shows that operator== skips both fields.
  EXPECT_EQ(s, s.fromJson(Json::parse(R"({"platformName":"P","supportPhone":"1","maintenanceMode":true,
                                          "announcement":"ปิดปรับปรุง"})")));
  EXPECT_THROW(PlatformSettings::fromJson(Json::parse(R"({"maintenanceMode":1})")), JsonTypeError);
  EXPECT_THROW(PlatformSettings::fromJson(Json::parse(R"({"announcement":false})")), JsonTypeError);
}

}  // namespace
}  // namespace tamberlo
