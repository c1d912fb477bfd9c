/*
 * Checks the conversion between JSON records and cloud maps in both directions. Plain records must
 * survive the round trip with integers and doubles kept apart, cloud-only values turn into text or
 * null, and JSON that does not fit is refused with std::invalid_argument.
 */
#include "platform/cloud/cloud_value_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(CloudValueJson, RecordRoundTripKeepsIntegersAndDoubles) {
  const Json record = Json::parse(R"({
    "id": "s_1", "qty": 3, "price": 3.0, "discount": 0.5, "voided": false, "note": null,
    "lines": [{"qty": 2, "unitPrice": 12.0}, {"qty": 1.5, "unitPrice": 7}],
    "buyer": {"name": "ร้านทดสอบ", "tags": []}
  })");
  const CloudMap map = cloudMapFromJson(record);
  EXPECT_EQ(map.at("qty").type(), CloudValue::Type::Integer);
  EXPECT_EQ(map.at("price").type(), CloudValue::Type::Double);
  // Written as 7 without a fraction, so it is an integer even though the line before it has 12.0
  // in the same field.
  EXPECT_EQ(map.at("lines").asArray()[1].asMap().at("unitPrice").type(), CloudValue::Type::Integer);

  const Json back = cloudMapToJson(map);
  // A cloud map keeps its fields by name, not in the record's order.
  EXPECT_EQ(nlohmann::json::parse(back.dump()), nlohmann::json::parse(record.dump()));
  // The JSON library compares 3 and 3.0 as equal, so the comparison above cannot notice a changed
  // number kind; these checks do.
  EXPECT_TRUE(back["price"].is_number_float());
  EXPECT_TRUE(back["qty"].is_number_integer());
  EXPECT_NE(back.dump().find("\"price\":3.0"), std::string::npos);
}

TEST(CloudValueJson, CloudOnlyValuesBecomeText) {
  const CloudMap map{
      {"at", DateTime::utc(2026, 3, 5, 3, 15)},
      {"raw", CloudBytes{"hi!"}},
      {"pending", CloudValue::serverTimestamp()},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
  };
  const Json json = cloudMapToJson(map);
  EXPECT_EQ(json["at"], "2026-03-05T03:15:00.000Z");
  // Base64 of the three bytes "hi!", which fill one group of four characters without padding.
  EXPECT_EQ(json["raw"], "aGkh");
  EXPECT_TRUE(json["pending"].is_null());
  // JSON has no notation for NaN.
  EXPECT_TRUE(json["nan"].is_null());
}

TEST(CloudValueJson, RefusesWhatACloudMapCannotHold) {
  EXPECT_THROW(cloudMapFromJson(Json::array({1, 2})), std::invalid_argument);
  EXPECT_THROW(cloudMapFromJson(Json("text")), std::invalid_argument);
  // 2^64 - 1 does not fit a signed 64-bit integer.
  EXPECT_THROW(cloudValueFromJson(Json(std::numeric_limits<uint64_t>::max())), std::invalid_argument);
}

}  // namespace
}  // namespace tamberlo
