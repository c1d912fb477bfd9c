#include "features/hub/member_store_holder.hpp"

#include <gtest/gtest.h>

#include "app/shop_services_composition.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::balanceEvent;
using testing::sampleMember;

constexpr const char* kShopA = "0812223333";
constexpr const char* kShopB = "0899999999";

StoreSession sessionOf(const std::string& storeId) {
  return StoreSession{.storeId = storeId, .storeName = "ร้าน", .staffId = "st_1", .staffName = "ก้อย"};
}

// A till whose member cloud answers every pull with nothing and counts the
// pulls per shop; the test plays the sign-up notices.
class MemberStoreHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemberCloudHookup hookup = offlineMemberCloud();
    hookup.operations.pull = [this](std::string storeId) {
      ++pulls[storeId];
      return Future<Json>::value(Json::object());
    };
    hookup.operations.push = [](std::string, Json payload) { return Future<Json>::value(payload); };
    hookup.watchPending = [this](const std::string& storeId, std::function<void(bool)> onPending,
                                 std::function<void(std::exception_ptr)>) {
      notices[storeId] = onPending;
      return Subscription([this, storeId] { notices.erase(storeId); });
    };
    hub.useMemberCloud(hookup);
  }

  void seedShops() {
    for (const char* shop : {kShopA, kShopB}) {
      Member m = sampleMember(std::string("m_") + shop, 1);
      m.storeId = shop;
      auto points = balanceEvent<MemberPointsEvent>(std::string("pe_") + shop, m.id, 0, 1);
      points.storeId = shop;
      auto credit = balanceEvent<MemberCreditEvent>(std::string("ce_") + shop, m.id, 0, 5);
      credit.storeId = shop;
      hub.memberStoreProvider().upsertMember(m, points, credit);
    }
    loop.runUntilIdle();
  }

  TempFolder folder;
  testing::SaleQueueWorld world{folder.path()};
  MemoryPreferences prefs;
  ManualScheduler loop;
  FixedClock clock{DateTime::local(2026, 3, 2, 9, 0, 0)};
  MemoryLogger logger;
  // Before the hub, which cancels its notices when it goes.
  std::map<std::string, int> pulls;
  std::map<std::string, std::function<void(bool)>> notices;
  ShopServicesComposition hub{prefs, world.fence, loop, clock, logger};
};

TEST_F(MemberStoreHolderTest, AShopSwitchPublishesThatShopsLists) {
  seedShops();
  hub.sessionProvider.set(sessionOf(kShopA));
  loop.runUntilIdle();
  ASSERT_EQ(hub.membersProvider.value().size(), 1u);
  EXPECT_EQ(hub.membersProvider.value()[0].storeId, kShopA);

  hub.sessionProvider.set(sessionOf(kShopB));
  loop.runUntilIdle();
  ASSERT_EQ(hub.membersProvider.value().size(), 1u);
  EXPECT_EQ(hub.membersProvider.value()[0].storeId, kShopB);
  ASSERT_EQ(hub.memberPointsHistoryProvider.value().size(), 1u);
  EXPECT_EQ(hub.memberPointsHistoryProvider.value()[0].storeId, kShopB);
  ASSERT_EQ(hub.memberCreditHistoryProvider.value().size(), 1u);
  EXPECT_EQ(hub.memberCreditHistoryProvider.value()[0].id, std::string("ce_") + kShopB);
  EXPECT_EQ(notices.count(kShopA), 0u);  // the old shop's notices are no longer heard
}

// A long history is listed on a worker thread. A list made for a shop the
// till has left since is dropped, whenever it comes back.
TEST_F(MemberStoreHolderTest, AListMadeOffTheLoopForAShopLeftSinceIsDropped) {
  for (const char* shop : {kShopA, kShopB}) {
    for (int i = 0; i < 200; ++i) {
      auto e = balanceEvent<MemberPointsEvent>(std::string("pe_") + shop + "_" + std::to_string(i), "m_1", i, i + 1);
      e.storeId = shop;
      prefs.setString(MemberRowStore::keyFor(MemberRowKind::Points, shop, e.id), e.toJson().dump());
    }
  }
  loop.runUntil([&] { return hub.memberStoreProvider().hydrated(); });
  hub.sessionProvider.set(sessionOf(kShopA));
  hub.sessionProvider.set(sessionOf(kShopB));
  loop.runUntil([&] { return hub.memberPointsHistoryProvider.value().size() == 200; });
  waitForBackgroundWork(&loop);
  loop.runUntilIdle();
  const auto& listed = hub.memberPointsHistoryProvider.value();
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), [](const auto& e) { return e.storeId == kShopB; }));
}

// A long history comes with each member's events gathered, so a page finds
// one member's without a walk of the shop's; an event the store adds later
// is found with them, in front.
TEST_F(MemberStoreHolderTest, ALongHistoryIsListedWithEachMembersEventsGathered) {
  for (int i = 0; i < 300; ++i) {
    auto e = balanceEvent<MemberPointsEvent>("pe_" + std::to_string(i), "m_" + std::to_string(i % 3), i, i + 1);
    e.storeId = kShopA;
    prefs.setString(MemberRowStore::keyFor(MemberRowKind::Points, kShopA, e.id), e.toJson().dump());
  }
  loop.runUntil([&] { return hub.memberStoreProvider().hydrated(); });
  hub.sessionProvider.set(sessionOf(kShopA));
  loop.runUntil([&] { return hub.memberPointsHistoryProvider.value().size() == 300; });
  const auto& listed = hub.memberPointsHistoryProvider.value();
  ASSERT_TRUE(listed.isIndexed());
  const auto walked = [&](const std::string& memberId) {
    std::vector<std::string> ids;
    for (const MemberPointsEvent& e : hub.memberPointsHistoryProvider.value()) {
      if (e.memberId == memberId) ids.push_back(e.id);
    }
    return ids;
  };
  const auto found = [&](const std::string& memberId) {
    std::vector<std::string> ids;
    for (const auto& e : hub.memberPointsHistoryProvider.value().eventsOf(memberId)) ids.push_back(e->id);
    return ids;
  };
  EXPECT_EQ(found("m_1").size(), 100u);
  EXPECT_EQ(found("m_1"), walked("m_1"));

  Member m = sampleMember("m_1", 1);
  m.storeId = kShopA;
  auto later = balanceEvent<MemberPointsEvent>("pe_later", "m_1", 300, 301);
  later.storeId = kShopA;
  hub.memberStoreProvider().upsertMember(m, later);
  loop.runUntilIdle();
  ASSERT_EQ(hub.memberPointsHistoryProvider.value().size(), 301u);
  EXPECT_TRUE(hub.memberPointsHistoryProvider.value().isIndexed());
  ASSERT_EQ(found("m_1").size(), 101u);
  EXPECT_EQ(found("m_1").front(), "pe_later");
  EXPECT_EQ(found("m_1"), walked("m_1"));
  EXPECT_EQ(found("m_2"), walked("m_2"));
}

// Many members are sorted on a worker thread, with the same rule: a list
// made for a shop left since is dropped, and the one kept is in the
// store's order.
TEST_F(MemberStoreHolderTest, AMemberListSortedOffTheLoopForAShopLeftSinceIsDropped) {
  constexpr int kMembers = 300;
  for (const char* shop : {kShopA, kShopB}) {
    for (int i = 0; i < kMembers; ++i) {
      Member m = sampleMember(std::string("m_") + shop + "_" + std::to_string(i), i);
      m.storeId = shop;
      m.name = "ลูกค้า " + std::to_string((i * 7) % kMembers);
      prefs.setString(MemberRowStore::keyFor(MemberRowKind::Member, shop, m.id), m.toJson().dump());
    }
  }
  loop.runUntil([&] { return hub.memberStoreProvider().hydrated(); });
  // Both lists are still on their workers when the session ends.
  hub.sessionProvider.set(sessionOf(kShopA));
  hub.sessionProvider.set(sessionOf(kShopB));
  hub.sessionProvider.set(std::nullopt);
  waitForBackgroundWork(&loop);
  loop.runUntilIdle();
  EXPECT_TRUE(hub.membersProvider.value().empty());

  hub.sessionProvider.set(sessionOf(kShopB));
  loop.runUntil([&] { return hub.membersProvider.value().size() == kMembers; });
  EXPECT_EQ(hub.membersProvider.value(), hub.memberStoreProvider().forStore(kShopB));
}

// A large shop's members are copied a slice per turn; a member added and
// one renamed while the copy is under way are both in the list published.
TEST_F(MemberStoreHolderTest, AChangeDuringTheSlicedCopyIsInTheListPublished) {
  constexpr int kMembers = 1000;
  for (int i = 0; i < kMembers; ++i) {
    Member m = sampleMember("m_" + std::to_string(i), i);
    m.storeId = kShopA;
    prefs.setString(MemberRowStore::keyFor(MemberRowKind::Member, kShopA, m.id), m.toJson().dump());
  }
  MemberStore& store = hub.memberStoreProvider();
  loop.runUntil([&] { return store.hydrated(); });
  hub.sessionProvider.set(sessionOf(kShopA));
  int turns = 0;
  loop.runUntil([&] { return ++turns > 2; });  // inside the copy

  Member added = sampleMember("m_new", 1);
  added.storeId = kShopA;
  Member renamed = store.forStore(kShopA).front();
  renamed.name = "ชื่อใหม่";
  store.upsertMembers({added, renamed});
  loop.runUntil([&] { return hub.membersProvider.value().size() == kMembers + 1; });
  waitForBackgroundWork(&loop);
  loop.runUntilIdle();
  EXPECT_EQ(hub.membersProvider.value(), store.forStore(kShopA));
}

// The ids of the shop's events in the store's history, newest first.
template <class History>
std::vector<std::string> shopEventIds(const History& history, const std::string& shop) {
  std::vector<std::string> ids;
  for (const auto& event : history) {
    if (event->storeId == shop) ids.push_back(event->id);
  }
  return ids;
}

template <class List>
std::vector<std::string> listedIds(const List& list) {
  std::vector<std::string> ids;
  for (const auto& event : list) ids.push_back(event.id);
  return ids;
}

// After a large shop is listed, a change of one member moves just that
// member into its place and puts its events in front once, also when the
// till has put its own copies there first; many changes list it whole.
TEST_F(MemberStoreHolderTest, ChangesAfterTheListingArePutInPlace) {
  constexpr int kMembers = 500;
  for (int i = 0; i < kMembers; ++i) {
    Member m = sampleMember("m_" + std::to_string(i), i);
    m.storeId = kShopA;
    m.name = "ลูกค้า " + std::to_string((i * 7) % kMembers);
    prefs.setString(MemberRowStore::keyFor(MemberRowKind::Member, kShopA, m.id), m.toJson().dump());
  }
  MemberStore& store = hub.memberStoreProvider();
  loop.runUntil([&] { return store.hydrated(); });
  hub.sessionProvider.set(sessionOf(kShopA));
  loop.runUntil([&] { return hub.membersProvider.value().size() == kMembers; });
  waitForBackgroundWork(&loop);
  loop.runUntilIdle();
  const auto listedAsStored = [&] {
    // A pull's merge and a listing each take a worker in turn.
    for (int round = 0; round < 4; ++round) {
      waitForBackgroundWork(&loop);
      loop.runUntilIdle();
    }
    EXPECT_EQ(hub.membersProvider.value(), store.forStore(kShopA));
    EXPECT_EQ(listedIds(hub.memberPointsHistoryProvider.value()), shopEventIds(store.history(), kShopA));
    EXPECT_EQ(listedIds(hub.memberCreditHistoryProvider.value()), shopEventIds(store.creditHistory(), kShopA));
  };

  // Renamed to the front, with an event.
  Member renamed = store.forStore(kShopA).back();
  renamed.name = "aaa";
  auto points = balanceEvent<MemberPointsEvent>("pe_rename", renamed.id, 0, 3);
  points.storeId = kShopA;
  store.upsertMember(renamed, points);
  listedAsStored();
  EXPECT_EQ(hub.membersProvider.value().front().id, renamed.id);

  // The till's own operations put the member and the events in first.
  TillStateAccess till{.shared = hub,
                       .memberStore = [this]() -> MemberStore& { return hub.memberStoreProvider(); },
                       .serviceContacts = nullptr,
                       .cart = {},
                       .clock = clock,
                       .logger = logger,
                       .clearShopSession = nullptr};
  const Member sold = store.forStore(kShopA)[kMembers / 2];
  adjustMemberPoints(till, sold.id, sold.points + 5, "", "sale");
  adjustMemberCredit(till, sold.id, sold.creditBalance + 20, "", "topup");
  listedAsStored();
  ASSERT_EQ(hub.memberPointsHistoryProvider.value().size(), 2u);
  ASSERT_EQ(hub.memberCreditHistoryProvider.value().size(), 1u);
  listedAsStored();

  // A large import lists the shop whole.
  std::vector<Member> imported;
  for (int i = 0; i < 100; ++i) {
    Member m = sampleMember("m_import_" + std::to_string(i), i);
    m.storeId = kShopA;
    imported.push_back(m);
  }
  store.upsertMembers(imported);
  loop.runUntil([&] { return hub.membersProvider.value().size() == kMembers + 100; });
  listedAsStored();
}

TEST_F(MemberStoreHolderTest, PullsAtOnceOnANoticeAndEveryThirtySeconds) {
  hub.memberStoreProvider();
  hub.sessionProvider.set(sessionOf(kShopA));
  loop.runUntilIdle();
  EXPECT_EQ(pulls[kShopA], 1);
  notices[kShopA](false);
  loop.runUntilIdle();
  EXPECT_EQ(pulls[kShopA], 1);
  notices[kShopA](true);
  loop.runUntilIdle();
  EXPECT_EQ(pulls[kShopA], 2);
  loop.advance(29999ms);
  EXPECT_EQ(pulls[kShopA], 2);
  loop.advance(1ms);
  EXPECT_EQ(pulls[kShopA], 3);
  loop.advance(30000ms);
  EXPECT_EQ(pulls[kShopA], 4);
}

TEST_F(MemberStoreHolderTest, WithoutASessionNothingIsPulled) {
  seedShops();
  hub.sessionProvider.set(sessionOf(kShopA));
  loop.runUntilIdle();
  const int before = pulls[kShopA];
  hub.sessionProvider.set(std::nullopt);
  loop.advance(120000ms);
  EXPECT_EQ(pulls[kShopA], before);
  EXPECT_TRUE(hub.membersProvider.value().empty());
  EXPECT_TRUE(hub.memberPointsHistoryProvider.value().empty());
  EXPECT_TRUE(hub.memberCreditHistoryProvider.value().empty());
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace tamberlo
