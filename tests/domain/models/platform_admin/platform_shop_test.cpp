/*
 * Checks how a shop record is read, written and compared, and which two shops the default list
 * holds. Reading takes a clock for a createdAt that is absent or unreadable, and the default shops
 * are dated back from the same clock. The owner PIN hint and the partner shop's code come from
 * buildSettings(), so some expectations follow the build configuration while others pin literal
 * values.
 */
#include "domain/models/platform_admin/platform_shop.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

class PlatformShopTest : public ::testing::Test {
 protected:
  FixedClock clock{DateTime::local(2026, 3, 5, 10, 0)};
};

TEST_F(PlatformShopTest, OnlyIdReadsDefaultsAndWritesAllKeys) {
  const auto shop = PlatformShop::fromJson(Json::parse(R"({"id":"0891112222"})"), clock);
  EXPECT_EQ(shop.createdAt, clock.now());
  EXPECT_EQ(shop.pinHint, buildSettings().demoOwnerPin);
  EXPECT_EQ(shop.pinHint, "7052");
  const auto json = shop.toJson();
  // ordered_json iterates in insertion order, so this comparison checks the order of the keys
  // along with their presence. Fields that were absent on reading are written too, name as an
  // empty string.
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "name", "ownerName", "phone", "email", "createdAt", "note", "pinHint"}));
  EXPECT_EQ(json["name"], "");
}

TEST_F(PlatformShopTest, RoundTripsEveryField) {
  const PlatformShop shop{.id = "0891112222",
                          .name = "ร้าน",
                          .ownerName = "ก",
                          .phone = "089",
                          .email = "a@b.c",
                          .createdAt = DateTime::local(2026, 1, 2, 3, 4),
                          .note = "n",
                          .pinHint = "1111"};
  const auto back = PlatformShop::fromJson(shop.toJson(), clock);
  EXPECT_EQ(back.toJson(), shop.toJson());
  // Text that does not parse as a time falls back to the clock, just like a missing key. A number
  // in the same place throws instead.
  EXPECT_EQ(PlatformShop::fromJson(Json::parse(R"({"id":"x","createdAt":"bad"})"), clock).createdAt, clock.now());
}

// ownerName differs in the equal pair, so two shops that compare equal may still hold different
// data. Compare toJson() where the other fields matter.
TEST_F(PlatformShopTest, EqualityIsIdAndName) {
  const PlatformShop a{.id = "1", .name = "n", .ownerName = "a"};
  EXPECT_EQ(a, (PlatformShop{.id = "1", .name = "n", .ownerName = "b"}));
  EXPECT_NE(a, (PlatformShop{.id = "1", .name = "m"}));
}

// Unlike the remaining fields, id has no default, so an empty object fails. Numbers are not turned
// into text: a numeric pinHint is rejected even though its digits would make a valid hint.
TEST_F(PlatformShopTest, WrongTypeOrMissingIdFailsTheRead) {
  for (const char* text :
       {"{}", R"({"id":1})", R"({"id":"1","name":2})", R"({"id":"1","createdAt":5})", R"({"id":"1","pinHint":7052})"}) {
    EXPECT_THROW(PlatformShop::fromJson(Json::parse(text), clock), JsonTypeError) << text;
  }
}

// Order matters to callers that index the list. The ages are 240 hours, or 10 days, for the
// partner shop and 960 hours, or 40 days, for the demo shop, the same age as the first default
// demo branch.
TEST_F(PlatformShopTest, DefaultShopsArePartnerThenDemo) {
  const auto shops = defaultPlatformShops(clock);
  ASSERT_EQ(shops.size(), 2u);
  EXPECT_EQ(shops[0].id, buildSettings().partnerShopCode);
  EXPECT_EQ(shops[0].phone, buildSettings().partnerShopCode);
  EXPECT_EQ(shops[0].ownerName, "เจ้าของร้านKelmo");
  EXPECT_EQ(shops[0].createdAt, clock.now().subtract(std::chrono::hours(240)));
  EXPECT_EQ(shops[1].id, "store_demo");
  EXPECT_EQ(shops[1].note, "ร้านเดโม่ในเครื่อง");
  EXPECT_EQ(shops[1].createdAt, clock.now().subtract(std::chrono::hours(960)));
  for (const auto& shop : shops) {
    EXPECT_EQ(shop.pinHint, "7052");
    EXPECT_EQ(shop.email, "");
  }
}

}  // namespace
}  // namespace tamberlo
