/*
 * Tests the notification store together with the log that feeds it and the service that passes
 * rows to the operating system. Rows enter through the log, add() or a cloud pull, and the tests
 * then compare the list in memory, the stored list in preferences and the cloud document of each
 * shop. Two fakes stand at the edges: one records what would be shown, the other holds preference
 * writes until told to finish. The work is asynchronous, so a test must settle a future or run the
 * loop before it checks a result.
 */
#include "services/notifications/notification_store.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "services/notifications/store_notification_log.hpp"
#include "services/notifications/system_notification_format.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kShop = "0812223333";
constexpr const char* kOtherShop = "0898887777";

// Remembers what reached the operating system.
struct RecordingBridge : SystemNotificationBridge {
  Future<void> show(const std::string& id, const std::string& title, const std::string& body) override {
    shown.push_back({id, title, body});
    return Future<void>::done();
  }
  // Permission is granted here without exception, so a false from the service in these tests is
  // the service's own decision.
  Future<bool> requestPermission() override {
    ++permissionAsks;
    return Future<bool>::value(true);
  }
  struct Shown {
    std::string id, title, body;
  };
  std::vector<Shown> shown;
  int permissionAsks = 0;
};

// Holds each commit until the test lets it land or refuses it.
struct HeldPreferences : MemoryPreferences {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Nothing is written yet: the entries wait in the queue with an unresolved promise, so getString
  // keeps returning the old value until release().
  Future<bool> commitStrings(Scheduler&, Entries entries, std::vector<std::string>) override {
    held.push_back({std::move(entries), Promise<bool>()});
    return held.back().landed.future();
  }
  // Finishes the oldest held write; at least one must be held. With store false, setStrings is
  // skipped by the short circuit and the promise resolves to false, which is how a refused write
  // looks to the store.
  void release(bool store) {
    Held write = std::move(held.front());
    // Popped before the promise resolves, so a commit that follows from the result meets a queue
    // without this write.
    held.pop_front();
    write.landed.setValue(store && setStrings(write.entries));
  }
  struct Held {
    Entries entries;
    Promise<bool> landed;
  };
  std::deque<Held> held;
};

class NotificationStoreTest : public ::testing::Test {
 protected:
  // Returns a store that has already hydrated, so whatever a test put in the device's preferences
  // beforehand is loaded.
  std::unique_ptr<NotificationStore> openStore(testing::StoreDevice& device, SystemNotificationService& system) {
    auto store = std::make_unique<NotificationStore>(device.preferences, device.fence, device.listSync, system,
                                                     world_.clock, device.logger);
    world_.settle(store->hydrate());
    return store;
  }

  testing::StoreWorld world_;
  RecordingBridge bridge_;
  // Declared last because it is built from world_ and bridge_, and members are initialised in
  // declaration order.
  SystemNotificationService system_{world_.a.preferences, bridge_};
};

TEST_F(NotificationStoreTest, LogFillsShopAndActorFromTheSession) {
  struct Case {
    const char* name;
    std::optional<StoreSession> session;
    ShopNotificationOptions options;
    const char* storeId;
    const char* actor;
  };
  StoreSession full;
  full.storeId = kShop;
  full.storeName = "ร้านป้าแดง";
  full.staffName = "สมชาย";
  StoreSession unnamed = full;
  unnamed.staffName = " ";
  StoreSession bare;
  bare.storeId = kShop;
  const Case cases[] = {
      {"given", full, {.actor = " แดง ", .storeId = " 0899999999 "}, "0899999999", "แดง"},
      {"staff", full, {}, kShop, "สมชาย"},
      {"shop name", unnamed, {.actor = "  "}, kShop, "ร้านป้าแดง"},
      {"system", bare, {}, kShop, "ระบบ"},
      {"no session", std::nullopt, {}, "", "ระบบ"},
  };
  for (const auto& c : cases) {
    auto store = openStore(world_.a, system_);
    // The cases share one device, so rows saved by the previous case would be hydrated again and
    // break the count of one.
    world_.settle(store->clear());
    StoreNotificationLog log([&] { return c.session; }, [&]() -> NotificationStore& { return *store; });
    log.logShopNotification("body", "title", ShopNotificationType::lowStock, c.options);
    // Logging hands back no future to settle, so the loop runs dry before the list is checked.
    world_.loop.runUntilIdle();
    ASSERT_EQ(store->items().size(), 1u) << c.name;
    const auto& entry = store->items()[0];
    EXPECT_EQ(entry.storeId, c.storeId) << c.name;
    EXPECT_EQ(entry.actor, c.actor) << c.name;
    EXPECT_TRUE(entry.id.starts_with("n_")) << c.name;
    EXPECT_EQ(entry.id.size(), 12u) << c.name;
    EXPECT_EQ(entry.createdAt, world_.clock.now());
    EXPECT_FALSE(entry.read);
  }
}

TEST_F(NotificationStoreTest, LoggingNeverWaitsNorFails) {
  auto store = openStore(world_.a, system_);
  // The store is fetched through a callable, and even an exception from that callable must not
  // reach the code that logs.
  StoreNotificationLog broken(nullptr, []() -> NotificationStore& { throw std::runtime_error("no store"); });
  EXPECT_NO_THROW(broken.logShopNotification("b", "t", ShopNotificationType::newProduct));
  StoreNotificationLog working(nullptr, [&]() -> NotificationStore& { return *store; });
  logStaffClockIn(working, true, "สมชาย", kShop);
  world_.loop.runUntilIdle();
  ASSERT_EQ(store->items().size(), 1u);
  EXPECT_EQ(store->items()[0].title, "เข้างาน");
  EXPECT_EQ(store->items()[0].body, "สมชาย · ผู้ดูแล · เข้าสู่ระบบด้วย PIN");
  EXPECT_EQ(store->items()[0].type, ShopNotificationType::attendance);
}

TEST_F(NotificationStoreTest, OneShopsCapLeavesTheOthersRowsAndDocument) {
  // Shop B's one row is the oldest of all; shop A already holds 500.
  Json stored = Json::array();
  // Rows go in oldest first, one minute apart, so "0" is the oldest. The checks below expect
  // newest first, which means the stored order cannot simply be kept.
  for (int i = 0; i < 500; ++i) {
    stored.push_back(ShopNotification{.id = "n_a" + std::to_string(i),
                                      .storeId = kShop,
                                      .title = std::to_string(i),
                                      .createdAt = DateTime::local(2026, 3, 1).add(std::chrono::minutes(i))}
                         .toJson());
  }
  // After the add there are 502 rows. A single cap of 500 across shops would drop this row first,
  // so its survival shows that the cap counts per shop.
  stored.push_back(
      ShopNotification{.id = "n_b", .storeId = kOtherShop, .createdAt = DateTime::local(2026, 2, 1)}.toJson());
  world_.a.preferences.setString("tamberlo_notifications_v1", stored.dump());
  const std::string otherPath = std::string("shopNotifications/") + kOtherShop;
  const Json otherDoc = {
      {"storeId", kOtherShop}, {"items", Json::array({stored.back()})}, {"schema", "notifications_v1"}};
  world_.putDocument(otherPath, otherDoc);
  // The whole document is compared later, so an add for one shop that altered another shop's
  // document would show up.
  const auto otherBefore = world_.document(otherPath);
  auto store = openStore(world_.a, system_);

  world_.settle(store->add({.storeId = kShop, .title = "500"}));
  const auto rows = store->forStore(kShop);
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows.front().title, "500");
  EXPECT_EQ(rows.back().title, "1") << "the shop's own oldest left";
  ASSERT_EQ(store->forStore(kOtherShop).size(), 1u);
  EXPECT_EQ(world_.document(otherPath), otherBefore);
  EXPECT_EQ(world_.document(std::string("shopNotifications/") + kShop)["items"].size(), 500u);
}

TEST_F(NotificationStoreTest, ListWritesLandInCallOrderAndARefusedOneIsDropped) {
  HeldPreferences preferences;
  // Built directly instead of through openStore, which would use the device's own preferences and
  // not the held ones.
  NotificationStore store(preferences, world_.a.fence, world_.a.listSync, system_, world_.clock, world_.a.logger);
  world_.settle(store.hydrate());
  // Neither add is settled here, so the second starts while the write of the first is still
  // pending.
  auto first = store.add({.storeId = kShop, .title = "1"});
  auto second = store.add({.storeId = kShop, .title = "2"});
  ASSERT_TRUE(world_.loop.runUntil([&] { return !preferences.held.empty(); }));
  // Running for 200 ms must end without a second held write, hence the expected false.
  EXPECT_FALSE(world_.loop.runUntil([&] { return preferences.held.size() > 1; }, std::chrono::milliseconds(200)))
      << "the newer list waits for the older one to land";

  preferences.release(false);
  EXPECT_EQ(world_.settle(first).title, "1") << "a refused write fails no add, as before";
  EXPECT_FALSE(preferences.getString("tamberlo_notifications_v1"));
  ASSERT_TRUE(world_.loop.runUntil([&] { return !preferences.held.empty(); }));
  preferences.release(true);
  world_.settle(second);
  // The fallback turns a missing key into an empty array, so a lost write fails at the size check
  // with 0 rows.
  const Json stored = Json::parse(preferences.getString("tamberlo_notifications_v1").value_or("[]"));
  ASSERT_EQ(stored.size(), 2u) << "the newest list landed last, with the row the refused write held";
  EXPECT_EQ(stored[0]["title"], "2");
  EXPECT_EQ(stored[1]["title"], "1");
  EXPECT_EQ(store.items().size(), 2u);
}

TEST_F(NotificationStoreTest, ReadMarksAndClearsReachTheCloud) {
  auto store = openStore(world_.a, system_);
  auto first = world_.settle(store->add({.storeId = kShop, .title = "1"}));
  world_.settle(store->add({.storeId = kShop, .title = "2"}));
  world_.settle(store->add({.storeId = kOtherShop, .title = "3"}));
  EXPECT_EQ(store->unreadCount(kShop), 2);
  world_.settle(store->markRead(first.id));
  EXPECT_EQ(store->unreadCount(kShop), 1);
  world_.settle(store->markAllRead(kShop));
  EXPECT_EQ(store->unreadCount(kShop), 0);
  // With the newest row first, items[0] is "2", which markRead never touched, so its flag comes
  // from markAllRead.
  EXPECT_EQ(world_.document(std::string("shopNotifications/") + kShop)["items"][0]["read"], true);
  world_.settle(store->clear(kShop));
  EXPECT_TRUE(store->forStore(kShop).empty());
  EXPECT_EQ(store->forStore(kOtherShop).size(), 1u);
  EXPECT_TRUE(world_.document(std::string("shopNotifications/") + kShop)["items"].empty());
}

TEST_F(NotificationStoreTest, OnlyNewUnreadFreshPulledNotificationsReachTheSystem) {
  using std::chrono::seconds;
  struct Case {
    const char* name;
    std::string title;
    // Subtracted from the current time, so a negative age puts the row in the future. 900 seconds
    // still passes and 960 does not.
    seconds age;
    bool read;
    bool known;
    // Ids the service showed before the pull; the first is the pulled one.
    int shownBefore;
    bool optedOut;
    bool expected;
  };
  const Case cases[] = {
      {"fresh", "แจ้ง", seconds(60), false, false, 0, false, true},
      {"blank title", "  ", seconds(60), false, false, 0, false, true},
      {"900 s old", "แจ้ง", seconds(900), false, false, 0, false, true},
      {"16 minutes old", "แจ้ง", seconds(960), false, false, 0, false, false},
      {"future", "แจ้ง", seconds(-120), false, false, 0, false, true},
      {"read", "แจ้ง", seconds(60), true, false, 0, false, false},
      {"known here", "แจ้ง", seconds(60), false, true, 0, false, false},
      {"shown among the last 400", "แจ้ง", seconds(60), false, false, 400, false, false},
      {"the 401st id pushed it out", "แจ้ง", seconds(60), false, false, 401, false, true},
      {"opted out", "แจ้ง", seconds(60), false, false, 0, true, false},
  };
  for (const auto& c : cases) {
    // A new world for each case keeps shown ids, the opt-out and stored rows from leaking into the
    // next one.
    testing::StoreWorld world;
    RecordingBridge bridge;
    SystemNotificationService system(world.b.preferences, bridge);
    if (c.optedOut) world.settle(system.setOptedIn(false));
    ShopNotification pulled{.id = "n_cloud00001",
                            .storeId = kShop,
                            .type = ShopNotificationType::creditPay,
                            .title = c.title,
                            .createdAt = world.clock.now().subtract(c.age),
                            .read = c.read};
    // The pulled id is shown first, then n_seen1 onwards. A count of 400 ends at n_seen399 and the
    // pulled id is still remembered; a count of 401 adds n_seen400 and pushes it out.
    for (int i = 0; i < c.shownBefore; ++i) {
      ShopNotification seen = pulled;
      if (i > 0) seen.id = "n_seen" + std::to_string(i);
      world.settle(system.show(seen));
    }
    Json local = Json::array();
    if (c.known) local.push_back(pulled.toJson());
    world.b.preferences.setString("tamberlo_notifications_v1", local.dump());
    world.putDocument(std::string("shopNotifications/") + kShop,
                      {{"storeId", kShop}, {"items", Json::array({pulled.toJson()})}, {"schema", "notifications_v1"}});
    // No hydrate() is called before the pull, so in the "known here" case the pull itself has to
    // take the stored list into account.
    NotificationStore store(world.b.preferences, world.b.fence, world.b.listSync, system, world.clock, world.b.logger);
    // Drops what the loop above showed, so that only the pull is counted.
    bridge.shown.clear();
    EXPECT_TRUE(world.settle(store.pullFromCloud(kShop)).ok) << c.name;
    world.loop.runUntilIdle();
    ASSERT_EQ(bridge.shown.size(), c.expected ? 1u : 0u) << c.name;
    if (c.expected) {
      EXPECT_EQ(bridge.shown[0].id, "n_cloud00001") << c.name;
      // A title of blanks is replaced by the label of the notification type.
      EXPECT_EQ(bridge.shown[0].title, c.title == "  " ? "ชำระเงินเซนต์" : "แจ้ง") << c.name;
    }
  }
}

TEST_F(NotificationStoreTest, SystemTextsAndOptIn) {
  ShopNotification n{.type = ShopNotificationType::creditPay,
                     .title = " ",
                     .body = " จ่ายด้วยเครดิต ",
                     .amount = 1250.5,
                     .actor = " สมชาย ",
                     .receiptNo = "260310010001"};
  EXPECT_EQ(shopSystemNotificationTitle(n), "ชำระเงินเซนต์");
  // Parts are trimmed and joined in a fixed order: type label, actor, receipt, body, amount.
  // 1250.5 becomes 1,250.50 with a thousands separator and two decimals.
  EXPECT_EQ(shopSystemNotificationBody(n), "ชำระเงินเซนต์ · สมชาย · ใบเสร็จ 260310010001 · จ่ายด้วยเครดิต · 1,250.50 บาท");
  // Parts with no value are left out along with their separators, so only the type label remains.
  EXPECT_EQ(shopSystemNotificationBody(ShopNotification{.type = ShopNotificationType::lowStock}), "สินค้าใกล้หมดสต็อก");

  EXPECT_TRUE(system_.isOptedIn()) << "absent means opted in";
  world_.settle(system_.warmup());
  EXPECT_EQ(bridge_.permissionAsks, 1);
  EXPECT_TRUE(world_.settle(system_.setOptedIn(false)));
  // The bridge would grant this, so the false comes from the opt-out made just before.
  EXPECT_FALSE(world_.settle(system_.requestPermission()));
  EXPECT_EQ(world_.a.preferences.getBool("tamberlo_system_notifications_v1"), false);
  // With writes failing, the choice changes in memory only: isOptedIn() turns true while the
  // stored value stays false.
  world_.a.preferences.failWrites(true);
  EXPECT_FALSE(world_.settle(system_.setOptedIn(true))) << "a choice not stored says so";
  EXPECT_TRUE(system_.isOptedIn()) << "and holds for this run";
  EXPECT_EQ(world_.a.preferences.getBool("tamberlo_system_notifications_v1"), false);
  world_.a.preferences.failWrites(false);

  UnansweredSystemNotificationBridge desktop;
  SystemNotificationService onDesktop(world_.b.preferences, desktop);
  // Nobody has opted out on this device, so the false stems from the bridge giving no answer;
  // show() must still complete without throwing.
  EXPECT_FALSE(world_.settle(onDesktop.requestPermission()));
  EXPECT_NO_THROW(world_.settle(onDesktop.show(ShopNotification{.id = "n_1"})));
}

}  // namespace
}  // namespace tamberlo
