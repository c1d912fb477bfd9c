/*
 * Runs the till's member, service request and sign-out operations against real record stores, a
 * fixed clock and a manually driven loop. Each operation takes the same TillStateAccess, whose
 * cart and session callbacks are replaced by lambdas that record their calls in the fixture. A
 * change shows in the till's providers as soon as the call returns, while the stores publish
 * theirs when the loop runs. The tests therefore read some values before runUntilIdle and others
 * after it.
 */
#include "features/hub/till_cart/till_state_operations.hpp"

#include <gtest/gtest.h>

#include "tests/support/store_world.hpp"

#include "app/shop_services_composition.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::kMemberShop;
using testing::sampleMember;

const DateTime kNow = DateTime::local(2026, 3, 2, 9, 0, 0);
const DateTime kSaleAt = DateTime::local(2026, 2, 20, 15, 30, 0);
const DateTime kFirstTxn = DateTime::local(2025, 12, 1, 8, 0, 0);

class TillStateOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cloud is attached and the session opened before the loop runs, so a test starts with a
    // signed-in shop. The adjustments need that session: without one they change nothing and
    // return an empty result.
    hub.attachStoreCloud(cloud.a.cloud, cloud.a.listSync, [] { return nullptr; });
    hub.sessionProvider.set(
        StoreSession{.storeId = kMemberShop, .storeName = "ร้าน", .staffId = "st_1", .staffName = "ก้อย"});
    loop.runUntilIdle();
  }

  // The member as the store holds it and publishes it to the till.
  void hold(const Member& member) {
    hub.memberStoreProvider().upsertMember(member);
    loop.runUntilIdle();
  }
  // The id must already be in the list, because the search result is dereferenced without a check.
  // The reference points into the provider's own list, so read it before the next change to the
  // members.
  const Member& held(const std::string& id) {
    const auto& members = hub.membersProvider.value();
    return *std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.id == id; });
  }

  // The order of these fields matters. The sale queue world is built on the folder, and the hub on
  // prefs, the world's fence, the loop, the clock and the logger. Each must exist before the hub
  // and outlive it.
  TempFolder folder;
  testing::SaleQueueWorld world{folder.path()};
  MemoryPreferences prefs;
  ManualScheduler loop;
  FixedClock clock{kNow};
  MemoryLogger logger;
  // The record stores reach this cloud.
  testing::StoreWorld cloud;
  ShopServicesComposition hub{prefs, world.fence, loop, clock, logger};
  std::optional<std::string> cartMember;
  std::vector<Member> cartUpdates;
  bool cartCleared = false;
  int sessionsCleared = 0;
  // Comes last because it refers to the hub, clock and logger above. The stores are handed over as
  // functions, so they are looked up at the time of use, and the cart callbacks read or write the
  // fields just above.
  TillStateAccess till{hub,
                       [this]() -> MemberStore& { return hub.memberStoreProvider(); },
                       [this]() -> ServiceContactStore& { return hub.serviceContactStoreProvider(); },
                       TillCartAccess{.memberId = [this] { return cartMember; },
                                      .setMember = [this](const Member& m) { cartUpdates.push_back(m); },
                                      .clearCart = [this] { cartCleared = true; }},
                       clock,
                       logger,
                       [this] {
                         ++sessionsCleared;
                         return Future<void>::done();
                       }};
};

// A balance is clamped at zero, and an event is recorded if the balance changes or a reason is
// given. A sale time fills an empty first purchase date but replaces an existing one only when
// setFirst is true. Without a sale time that date is left alone.
TEST_F(TillStateOperationsTest, PointAdjustments) {
  Member dated = sampleMember("m_1", 100);
  dated.firstTxnAt = kFirstTxn;
  Member undated = sampleMember("m_1", 100);
  // With no creation date the adjustment has to supply one, and takes it from the clock.
  undated.createdAt.reset();
  struct Case {
    const char* name;
    Member member;
    int64_t newPoints;
    std::string reason;
    std::optional<DateTime> at;
    bool setFirst;
    int64_t points;                                    // stored
    std::optional<std::pair<int64_t, int64_t>> event;  // before, after
    std::optional<DateTime> firstTxnAt;
    std::optional<DateTime> createdAt;
  } cases[] = {
      {"same balance, blank reason",
       sampleMember("m_1", 100),
       100,
       "  ",
       {},
       false,
       100,
       {},
       {},
       sampleMember("m_1").createdAt},
      {"same balance with a reason",
       sampleMember("m_1", 100),
       100,
       " ตรวจยอด ",
       {},
       false,
       100,
       {{100, 100}},
       {},
       sampleMember("m_1").createdAt},
      {"below zero is zero",
       sampleMember("m_1", 100),
       -5,
       "",
       {},
       false,
       0,
       {{100, 0}},
       {},
       sampleMember("m_1").createdAt},
      {"sale time sets the first purchase",
       sampleMember("m_1", 100),
       110,
       "",
       kSaleAt,
       false,
       110,
       {{100, 110}},
       kSaleAt,
       sampleMember("m_1").createdAt},
      {"a first purchase stays", dated, 110, "", kSaleAt, false, 110, {{100, 110}}, kFirstTxn, dated.createdAt},
      {"unless told to set it", dated, 110, "", kSaleAt, true, 110, {{100, 110}}, kSaleAt, dated.createdAt},
      {"no dates: created now", undated, 90, "", {}, false, 90, {{100, 90}}, {}, kNow},
  };
  int n = 0;
  for (const auto& c : cases) {
    Member member = c.member;
    // Each case gets its own member, m_case1 onwards, so the balance and dates left by one case
    // cannot affect the next.
    member.id = "m_case" + std::to_string(++n);
    hold(member);
    const size_t before = hub.memberPointsHistoryProvider.value().size();
    const auto updated = adjustMemberPoints(till, member.id, c.newPoints, c.reason, "sale", c.at, c.setFirst);
    ASSERT_TRUE(updated) << c.name;
    EXPECT_EQ(updated->points, c.points) << c.name;
    // Read before the loop runs, so the till's list must have changed within the call itself.
    EXPECT_EQ(held(member.id).points, c.points) << c.name;
    EXPECT_EQ(updated->firstTxnAt, c.firstTxnAt) << c.name;
    EXPECT_EQ(updated->createdAt, c.createdAt) << c.name;
    loop.runUntilIdle();  // the store's own publication keeps the change
    EXPECT_EQ(held(member.id).points, c.points) << c.name;
    const auto& history = hub.memberPointsHistoryProvider.value();
    // The history is shared by all cases, so only its growth is compared: one entry for a case
    // with an event, none for the first case.
    ASSERT_EQ(history.size() - before, c.event ? 1u : 0u) << c.name;
    if (c.event) {
      // The newest event is at the front, so index 0 is the one this case added.
      EXPECT_EQ(history[0].before, c.event->first) << c.name;
      EXPECT_EQ(history[0].after, c.event->second) << c.name;
      EXPECT_EQ(history[0].createdAt, c.at.value_or(kNow)) << c.name;
      EXPECT_EQ(history[0].staffName, "ก้อย") << c.name;
      EXPECT_TRUE(history[0].id.starts_with("pe_")) << c.name;
      // Outer spaces are trimmed from the reason, and a reason with nothing left is stored as no
      // value rather than as an empty string.
      EXPECT_EQ(history[0].reason,
                trimWhitespace(c.reason).empty() ? std::nullopt : std::optional<std::string>(trimWhitespace(c.reason)))
          << c.name;
    }
  }
}

// A difference of 0.00005 without a reason counts as no change: the balance stays at 100 and no
// event is written. The same difference with a reason is both stored and recorded. As with points,
// a negative balance becomes 0.
TEST_F(TillStateOperationsTest, CreditAdjustments) {
  struct Case {
    const char* name;
    double newCredit;
    std::string reason;
    double stored;
    bool event;
  } cases[] = {
      {"a ten-thousandth under the tolerance", 100.00005, "", 100, false},
      {"the same with a reason", 100.00005, "ปัดเศษ", 100.00005, true},
      {"spent at the till", 60, "", 60, true},
      {"below zero is zero", -3, "", 0, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "m_case" + std::to_string(++n);
    hold(sampleMember(id, 0, 100));
    const size_t before = hub.memberCreditHistoryProvider.value().size();
    const auto updated = adjustMemberCredit(till, id, c.newCredit, c.reason, "redeem");
    ASSERT_TRUE(updated) << c.name;
    loop.runUntilIdle();
    // An exact comparison is needed here, since a loose one could not tell 100 from 100.00005.
    EXPECT_DOUBLE_EQ(held(id).creditBalance, c.stored) << c.name;
    EXPECT_EQ(hub.memberCreditHistoryProvider.value().size() - before, c.event ? 1u : 0u) << c.name;
  }
  EXPECT_TRUE(cartUpdates.empty());  // credit is not shown in the cart
}

TEST_F(TillStateOperationsTest, TheCartsMemberShowsTheNewBalance) {
  hold(sampleMember("m_1", 10));
  // Another member is in the cart, so the change to m_1 must not touch the cart.
  cartMember = "m_2";
  adjustMemberPoints(till, "m_1", 20, "", "sale");
  EXPECT_TRUE(cartUpdates.empty());
  cartMember = "m_1";
  adjustMemberPoints(till, "m_1", 30, "", "sale");
  ASSERT_EQ(cartUpdates.size(), 1u);
  EXPECT_EQ(cartUpdates[0].points, 30);
}

TEST_F(TillStateOperationsTest, AdjustmentsReachTheStoreAndNeedASession) {
  hold(sampleMember("m_1", 10));
  adjustMemberPoints(till, "m_1", 15, "", "sale");
  loop.runUntilIdle();
  // Reads the store itself, not the till's list, to show that the new balance was handed on and
  // was not just a local edit.
  auto stored = hub.memberStoreProvider().forStore(kMemberShop);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].points, 15);
  EXPECT_EQ(hub.memberStoreProvider().history().size(), 1u);

  // Tried while the session is still open, so the refusal can come only from the unknown id. The
  // two calls after the sign-out use a member that exists, so there only the missing session can
  // refuse.
  EXPECT_FALSE(adjustMemberPoints(till, "m_unknown", 5, "", "sale"));
  hub.sessionProvider.set(std::nullopt);
  EXPECT_FALSE(adjustMemberPoints(till, "m_1", 5, "", "sale"));
  EXPECT_FALSE(adjustMemberCredit(till, "m_1", 5, "", "redeem"));
}

TEST_F(TillStateOperationsTest, UpsertAppendsWithBarcodeAndCreationTime) {
  hold(sampleMember("m_1"));
  Member fresh = sampleMember("m_2", 0, 0, "089-555-1234");
  fresh.barcode.clear();
  fresh.createdAt.reset();
  const Member stored = upsertMember(till, fresh);
  // The empty barcode is filled from the phone number, with its dashes removed.
  EXPECT_EQ(stored.barcode, "0895551234");
  EXPECT_EQ(stored.createdAt, kNow);
  // No loop run comes between the upsert and this read: the new member is in the list at once,
  // after those already there.
  ASSERT_EQ(hub.membersProvider.value().size(), 2u);
  EXPECT_EQ(hub.membersProvider.value()[1].id, "m_2");
}

TEST_F(TillStateOperationsTest, ServiceRequestsWipeOldPersonalDataAndRememberTheCustomer) {
  ServiceRequestRecord old;
  old.id = "sr_old";
  old.storeId = kMemberShop;
  // 731 days is old enough for the next append to clear this record's name, national id and phone.
  old.createdAt = kNow.subtract(std::chrono::hours(24 * 731));
  old.customerName = "นาย ก";
  old.nationalId = "1101700203451";
  old.phone = "0891234567";
  hub.serviceRequestsProvider.set({old});
  // The copy keeps the old phone number, so both requests belong to one customer, but its date of
  // kNow leaves its personal data in place.
  ServiceRequestRecord next = old;
  next.id = "sr_new";
  next.createdAt = kNow;
  next.customerName = "นาง ข";
  appendServiceRequest(till, next);
  const auto& requests = hub.serviceRequestsProvider.value();
  ASSERT_EQ(requests.size(), 2u);
  // The new request goes to the front, which moves the old one to index 1.
  EXPECT_EQ(requests[0].customerName, "นาง ข");
  EXPECT_TRUE(requests[1].piiCleared);
  EXPECT_TRUE(requests[1].customerName.empty() && requests[1].nationalId.empty() && requests[1].phone.empty());
  loop.runUntilIdle();
  ASSERT_EQ(hub.serviceContactStoreProvider().all().size(), 1u);
  appendServiceRequest(till, next);  // the same phone updates the saved contact
  loop.runUntilIdle();
  EXPECT_EQ(hub.serviceContactStoreProvider().all().size(), 1u);
}

TEST_F(TillStateOperationsTest, SignOutEndsTheSession) {
  // Set to true first, so that the false read below can only come from the sign-out.
  hub.catalog.catalogReadyProvider.set(true);
  signOutShop(till);
  EXPECT_TRUE(cartCleared);
  EXPECT_FALSE(hub.sessionProvider.value());
  EXPECT_FALSE(hub.catalog.catalogReadyProvider.value());
  EXPECT_EQ(sessionsCleared, 1);
}

}  // namespace
}  // namespace tamberlo
