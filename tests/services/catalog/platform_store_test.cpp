/*
 * Registers a shop together with its head office, then checks that a taken shop code is refused
 * through the future and that a second store over the same preferences finds both records after
 * hydrate.
 */
#include "services/catalog/platform_store.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "platform/storage/memory_preferences.hpp"

namespace tamberlo {
namespace {

TEST(PlatformStore, RegistersAShopWithItsHeadOfficeOnceAndKeepsThemAcrossLoads) {
  MemoryPreferences prefs;
  FixedClock clock(DateTime::utc(2026, 12, 15, 3));
  PlatformStore store(prefs, clock);
  store.hydrate();
  const auto shop = store.registerShop(" a@b.c ", " ร้านป้าแดง ", "ป้าแดง", "089-111-2222", "0891112222");
  ASSERT_FALSE(shop.hasError());
  EXPECT_EQ(shop.get().id, "0891112222");
  EXPECT_EQ(shop.get().name, "ร้านป้าแดง");
  ASSERT_EQ(store.branches().size(), 1u);
  EXPECT_TRUE(store.branches()[0].isHeadquarters);
  EXPECT_EQ(store.branches()[0].code, "00000");
  EXPECT_EQ(store.branches()[0].name, "สำนักงานใหญ่");

  const auto again = store.registerShop("", "อีกร้าน", "", "", "0891112222");
  ASSERT_TRUE(again.hasError());
  try {
    std::rethrow_exception(again.exception());
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "รหัสร้านนี้มีอยู่แล้ว: 0891112222");
  }

  PlatformStore reopened(prefs, clock);
  reopened.hydrate();
  ASSERT_EQ(reopened.shops().size(), 1u);
  EXPECT_EQ(reopened.branches().size(), 1u);
  // With the last argument empty, the ten-digit number 0893334444 becomes the shop's id; 12345678
  // does not qualify, so an id starting with store_ is made instead.
  EXPECT_EQ(reopened.registerShop("", "x", "", "0893334444", "").get().id, "0893334444");
  EXPECT_TRUE(reopened.registerShop("", "y", "", "12345678", "").get().id.starts_with("store_"));
}

}  // namespace
}  // namespace tamberlo
