/*
 * Checks the clean-up that drops what demo shops of another day left in the preferences, while
 * today's demo shops and real shops keep their data. The table runs one stored key at a time
 * through removeExpiredDemoCache and compares the text before and after. A counting store also
 * shows whether the key was touched at all, so a needless rewrite fails just like a wrong result.
 * Two plain tests cover a device id that is not a demo id and the rule for expiry.
 */
#include "services/auth/remove_expired_demo_cache.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/demo_shop.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/sync/sale_key.hpp"

namespace tamberlo {
namespace {

// Counts the writes and removals the clean-up makes.
class CountingPreferences : public MemoryPreferences {
 public:
  // The key is noted before the call is passed on, so an attempt counts even if the write fails.
  // The sets hold each key once, however often it is written.
  bool setString(std::string_view key, std::string_view value) override {
    written.insert(std::string(key));
    return MemoryPreferences::setString(key, value);
  }
  bool remove(std::string_view key) override {
    removed.insert(std::string(key));
    return MemoryPreferences::remove(key);
  }
  std::set<std::string> written;
  std::set<std::string> removed;
};

// A demo id is the ten digits 0812345678, the day as eight digits and then twenty digits for the
// device, 38 in all. kOtherDevice differs from kToday just in the tail, and kYesterday just in the
// day.
const std::string kToday = "081234567820261215" + std::string(20, '1');
const std::string kOtherDevice = "081234567820261215" + std::string(20, '2');
const std::string kYesterday = "081234567820261214" + std::string(20, '1');
const std::string kRealShop = "0891112222";

struct CacheCase {
  // Also becomes the name of the generated test, so it must be unique and made of letters, digits
  // or underscores.
  std::string name;
  std::string key;
  std::string before;
  std::optional<std::string> after;  // none: removed
};

class RemoveExpiredDemoCacheTest : public ::testing::TestWithParam<CacheCase> {};

TEST_P(RemoveExpiredDemoCacheTest, CleansOneKey) {
  const CacheCase& c = GetParam();
  CountingPreferences prefs;
  prefs.setString(c.key, c.before);
  // The seed above went through the counted setString, so it is forgotten here before the clean-up
  // starts.
  prefs.written.clear();

  removeExpiredDemoCache(prefs, kToday);

  EXPECT_EQ(prefs.getString(c.key), c.after);
  // An absent after never equals a text, so a removal counts as a change.
  const bool unchanged = c.after == c.before;
  // A changed key must be either written or removed, not both: the sum is 1. For an unchanged key
  // it is 0, which rules out writing the same text back.
  EXPECT_EQ(prefs.written.count(c.key) + prefs.removed.count(c.key), unchanged ? 0u : 1u);
}

// The text has no spaces, because the expected result is compared character by character with what
// the clean-up writes. A size above 1 means that a row already follows the bracket, so a comma is
// due.
std::string rows(std::initializer_list<std::string> shops) {
  std::string text = "[";
  for (const std::string& shop : shops) {
    if (text.size() > 1) text += ",";
    text += R"({"id":"x","storeId":")" + shop + "\"}";
  }
  return text + "]";
}

// In ArrayPrunedInOrder the third of four rows is yesterday's; it goes and the other three keep
// their order. A null storeId falls back to shopId. An expired single object takes its whole key
// with it, while an object keyed by shop loses just the expired field. A list that cannot be
// decoded names no shop and is kept.
INSTANTIATE_TEST_SUITE_P(
    Keys, RemoveExpiredDemoCacheTest,
    ::testing::Values(
        CacheCase{"PerShopOfAnotherDeviceToday", "tamberlo_shop_profile_v1_" + kOtherDevice, "{}", "{}"},
        CacheCase{"PerShopOfYesterday", "tamberlo_shop_profile_v1_" + kYesterday, "{}", std::nullopt},
        CacheCase{"DemoPrinterOfYesterday", "tamberlo_device_printer_settings_v1_demo_" + kYesterday, "{}",
                  std::nullopt},
        CacheCase{"PerShopOfRealShop", "tamberlo_promotions_v1_" + kRealShop, "[]", "[]"},
        CacheCase{"ArrayPrunedInOrder", "tamberlo_members_v1", rows({kRealShop, kToday, kYesterday, kOtherDevice}),
                  rows({kRealShop, kToday, kOtherDevice})},
        CacheCase{"ArrayUnchangedNotRewritten", "tamberlo_members_v1", rows({kRealShop, kToday}),
                  rows({kRealShop, kToday})},
        CacheCase{"ShopIdWhenStoreIdNull", "tamberlo_expenses_v1",
                  R"([{"storeId":null,"shopId":")" + kYesterday + R"("},{"shopId":")" + kRealShop + R"("}])",
                  R"([{"shopId":")" + kRealShop + R"("}])"},
        CacheCase{"SingleExpiredObjectRemoved", "tamberlo_shop_profile_device_last_v1",
                  R"({"storeId":")" + kYesterday + R"(","shopName":"x"})", std::nullopt},
        CacheCase{"SaleRowOfYesterdayRemoved", "tamberlo_sale_row_v1_" + kYesterday + "_s1",
                  R"({"id":"s1","storeId":")" + kYesterday + R"("})", std::nullopt},
        CacheCase{"SaleRowOfToday", "tamberlo_sale_row_v1_" + kToday + "_s2",
                  R"({"id":"s2","storeId":")" + kToday + R"("})", R"({"id":"s2","storeId":")" + kToday + R"("})"},
        // Rows in the stored form are judged by their key, unread: an
        // unreadable row of an expired shop goes, one of today's stays.
        CacheCase{"StoredSaleRowOfYesterdayByKey",
                  "tamberlo_sale_row_v1_" + SaleKey::of(kYesterday, "s3").storageSuffix(), "not json", std::nullopt},
        CacheCase{"StoredSaleRowOfTodayByKey", "tamberlo_sale_row_v1_" + SaleKey::of(kToday, "s4").storageSuffix(),
                  "not json", "not json"},
        CacheCase{"MemberRowOfYesterdayByKey", "tamberlo_member_row_v1_" + kYesterday + "_m1", "not json",
                  std::nullopt},
        CacheCase{"MemberEventRowOfTodayByKey", "tamberlo_member_points_row_v1_" + kToday + "_e1", "not json",
                  "not json"},
        CacheCase{"ObjectKeyedByShop", "tamberlo_member_deletions_v1",
                  R"({")" + kYesterday + R"(":["m1"],")" + kRealShop + R"(":["m2"]})",
                  R"({")" + kRealShop + R"(":["m2"]})"},
        CacheCase{"NestedRowsPruned", "tamberlo_sale_journal_v1_x",
                  R"({"items":[{"storeId":")" + kYesterday + R"("},{"storeId":")" + kToday + R"("}]})",
                  R"({"items":[{"storeId":")" + kToday + R"("}]})"},
        CacheCase{"UndecodableKept", "tamberlo_members_v1", "not json", "not json"},
        CacheCase{"UnlistedKeyKept", "tamberlo_other_v1", rows({kYesterday}), rows({kYesterday})}),
    [](const auto& info) { return info.param.name; });

// Both stored entries are yesterday's and would go if today's demo id were given. A real shop's id
// has no demo day to compare with, so nothing may be written or removed.
TEST(RemoveExpiredDemoCache, NonDemoIdChangesNothing) {
  CountingPreferences prefs;
  prefs.setString("tamberlo_shop_profile_v1_" + kYesterday, "{}");
  prefs.setString("tamberlo_members_v1", rows({kYesterday}));
  prefs.written.clear();

  removeExpiredDemoCache(prefs, kRealShop);

  EXPECT_TRUE(prefs.written.empty());
  EXPECT_TRUE(prefs.removed.empty());
}

// The first id is the one judged and the second gives the current day. Another device on the same
// day is not expired, and neither is a real shop.
TEST(RemoveExpiredDemoCache, ExpiredIdsAreOtherDaysOnly) {
  EXPECT_TRUE(isExpiredDemoId(kYesterday, kToday));
  EXPECT_FALSE(isExpiredDemoId(kOtherDevice, kToday));
  EXPECT_FALSE(isExpiredDemoId(kToday, kToday));
  EXPECT_FALSE(isExpiredDemoId(kRealShop, kToday));
}

}  // namespace
}  // namespace tamberlo
