/*
 * Checks the in-memory notification log by writing entries and reading them back through
 * entries(). One test runs a table of sessions and options to see where shop id and actor come
 * from; the other overfills the log to see which entries stay. A fixed clock makes the creation
 * time comparable.
 */
#include "services/notifications/memory_shop_notification_log.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(MemoryShopNotificationLogTest, BlankFieldsFallBackToTheSession) {
  struct Case {
    const char* name;
    std::optional<StoreSession> session;
    ShopNotificationOptions options;
    const char* storeId;
    const char* actor;
  };
  StoreSession full;
  full.storeId = "0812223333";
  full.storeName = "ร้านป้าแดง";
  full.staffName = "สมชาย";
  StoreSession unnamed = full;
  // A staff name of one space must count as missing, so the actor falls through to the shop name.
  unnamed.staffName = " ";
  StoreSession bare;
  bare.storeId = "0812223333";
  const Case cases[] = {
      {"given", full, {.actor = " แดง ", .storeId = " 0899999999 "}, "0899999999", "แดง"},
      {"staff", full, {}, "0812223333", "สมชาย"},
      {"shop name", unnamed, {.actor = "  "}, "0812223333", "ร้านป้าแดง"},
      {"system", bare, {}, "0812223333", "ระบบ"},
      {"no session", std::nullopt, {}, "", "ระบบ"},
  };
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, 0));
  for (const auto& c : cases) {
    MemoryShopNotificationLog log([&] { return c.session; }, clock);
    log.logShopNotification("body", "title", ShopNotificationType::lowStock, c.options);
    ASSERT_EQ(log.entries().size(), 1u) << c.name;
    const auto& entry = log.entries()[0];
    EXPECT_EQ(entry.storeId, c.storeId) << c.name;
    EXPECT_EQ(entry.actor, c.actor) << c.name;
    EXPECT_TRUE(entry.id.starts_with("n_")) << c.name;
    // The prefix takes two characters, which leaves ten for the rest of the id.
    EXPECT_EQ(entry.id.size(), 12u) << c.name;
    EXPECT_EQ(entry.createdAt, clock.now());
    EXPECT_FALSE(entry.read);
    EXPECT_EQ(entry.receiptNo, "");
  }
}

TEST(MemoryShopNotificationLogTest, KeepsTheNewest500First) {
  FixedClock clock(DateTime::local(2026, 3, 10));
  MemoryShopNotificationLog log(nullptr, clock);
  // Logs "0" to "500", one more than fits, so "0" drops out and "1" is the oldest left.
  for (int i = 0; i < 501; ++i) log.logShopNotification(std::to_string(i), "t", ShopNotificationType::newProduct);
  ASSERT_EQ(log.entries().size(), 500u);
  EXPECT_EQ(log.entries().front().body, "500");
  EXPECT_EQ(log.entries().back().body, "1");
}

}  // namespace
}  // namespace tamberlo
