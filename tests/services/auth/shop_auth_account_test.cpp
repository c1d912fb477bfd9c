/*
 * Checks how a shop account is written as ordered JSON and read back, which odd stored values are
 * tolerated and which throw, and how partial copies behave. The same fixed clock goes into each
 * read, so the creation time that stands in for a missing or unreadable one can be compared
 * exactly.
 */
#include "services/auth/shop_auth_account.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const FixedClock kClock(DateTime::utc(2026, 3, 5, 3, 0, 0));

TEST(ShopAuthAccount, WritesEveryKeyInOrderAndReadsItBack) {
  ShopAuthAccount account{.storeId = "0891112222", .phone = "0891112222", .shopName = "ร้าน", .vatRate = 0.0};
  account.staffRoster.push_back(ShopStaff{.id = "st_1", .storeId = "0891112222", .name = "สมชาย"});
  account.createdAt = DateTime::utc(2026, 1, 2, 3, 4, 5);
  const Json json = account.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // An assertion, not an expectation, because keys[15] and keys[21] below would read past the end
  // of a shorter list.
  ASSERT_EQ(keys.size(), 32u);
  EXPECT_EQ(keys.front(), "storeId");
  EXPECT_EQ(keys[15], "totpSecret");
  EXPECT_EQ(keys[21], "branchName");
  EXPECT_EQ(keys.back(), "createdAt");
  EXPECT_TRUE(json["vatRate"].is_number_float());
  EXPECT_EQ(ShopAuthAccount::fromJson(json, kClock), account);
}

TEST(ShopAuthAccount, ReadingRules) {
  const ShopAuthAccount empty = ShopAuthAccount::fromJson(Json::object(), kClock);
  EXPECT_EQ(empty.branchName, "สำนักงานใหญ่");
  EXPECT_DOUBLE_EQ(empty.vatRate, 0.07);
  EXPECT_TRUE(empty.pricesIncludeVat);
  EXPECT_TRUE(empty.printTaxOnSlip);
  EXPECT_FALSE(empty.printPromptPayOnSlip);
  EXPECT_EQ(empty.createdAt, kClock.now());

  // For these flags only a JSON true counts: the text "true", the number 1 and null read as false.
  // The roster loses the bare 5 and the entry with the empty id, so one of three entries stays.
  const Json loose = Json::parse(R"({
    "googleLoginUnlinked": "true", "appleLoginUnlinked": 1, "cloudPasswordEnabled": true,
    "cloudPasswordTotpEnabled": null, "branchName": "  สาขา 2  ",
    "staffRoster": [5, {"id": "", "name": "x"}, {"id": "st_1", "name": " ก "}],
    "createdAt": "yesterday"})");
  const ShopAuthAccount read = ShopAuthAccount::fromJson(loose, kClock);
  EXPECT_FALSE(read.googleLoginUnlinked);
  EXPECT_FALSE(read.appleLoginUnlinked);
  EXPECT_TRUE(read.cloudPasswordEnabled);
  EXPECT_FALSE(read.cloudPasswordTotpEnabled);
  EXPECT_EQ(read.branchName, "สาขา 2");
  ASSERT_EQ(read.staffRoster.size(), 1u);
  EXPECT_EQ(read.staffRoster[0].id, "st_1");
  EXPECT_EQ(read.createdAt, kClock.now());
  EXPECT_EQ(ShopAuthAccount::fromJson(Json::parse(R"({"branchName":" "})"), kClock).branchName, "สำนักงานใหญ่");
  EXPECT_TRUE(ShopAuthAccount::fromJson(Json::parse(R"({"staffRoster":{}})"), kClock).staffRoster.empty());

  // Unlike the loose flags above, these fields refuse a wrong type by throwing. The last text
  // holds two odd values, and one refusal is enough.
  const char* unreadable[] = {R"({"storeId": 81})", R"({"totpEnabled": "yes"})", R"({"vatEnabled": 1})",
                              R"({"vatRate": "0.07"})", R"({"printLogoOnSlip": null, "taxId": false})"};
  for (const char* text : unreadable) {
    EXPECT_THROW(ShopAuthAccount::fromJson(Json::parse(text), kClock), JsonTypeError) << text;
  }
}

TEST(ShopAuthAccount, CopyAndIdentity) {
  const ShopAuthAccount account{.storeId = "0891112222", .shopName = "ร้าน"};
  EXPECT_FALSE(account.hasShopIdentity());
  // An address of two spaces counts as blank and gives no identity, while a tax id alone does.
  EXPECT_FALSE(account.copyWith({.address = "  "}).hasShopIdentity());
  const ShopAuthAccount copy = account.copyWith({.shopName = "ร้านใหม่", .taxId = "0105555000000"});
  EXPECT_TRUE(copy.hasShopIdentity());
  EXPECT_EQ(copy.shopName, "ร้านใหม่");
  EXPECT_EQ(copy.storeId, account.storeId);
  // An empty text that is given replaces the old value; a field left out keeps it, as storeId did
  // above.
  EXPECT_EQ(copy.copyWith({.shopName = ""}).shopName, "") << "the empty text clears";
}

}  // namespace
}  // namespace tamberlo
