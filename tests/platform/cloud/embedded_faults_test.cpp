/*
 * Checks how planned faults, delays and offline mode change the calls of one client. A test plans
 * a fault on `faults`, makes calls on `till`, then moves the scheduler's virtual time to see when
 * a call fails, lands or keeps waiting. The other till has no faults planned, so it shows what has
 * really reached the shared store. The offline tests bring in the client's cache, its waiting
 * writes and its watches.
 */
#include "platform/cloud/embedded_faults.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;
using namespace std::chrono_literals;

const DocumentPath kProfile("shopProfiles/0812345678");

class EmbeddedFaultsTest : public ::testing::Test {
 protected:
  // Seeds the profile through the other till, so the usage counts and the cache of `till` start
  // untouched. A test that expects a cached profile has to read it first.
  void SetUp() override { world.settle(world.otherTill.documents().set(kProfile, {{"shopName", "ร้านเดิม"}})); }

  // Declared before the two references below, which are initialised from it.
  CloudWorld world;
  EmbeddedDocuments& till = world.till.documents();
  EmbeddedFaults& faults = world.till.faults();
};

// The count covers calls of either kind: the get and the set use up the two failures, and the
// third call goes through.
TEST_F(EmbeddedFaultsTest, FailureInjectedForTwoCallsThenClears) {
  faults.failNext(2, cloud_code::kUnavailable, "the service is currently unavailable");
  auto first = till.get(kProfile, ReadSource::Server);
  auto second = till.set(kProfile, {{"shopName", "ใหม่"}});
  auto third = till.get(kProfile, ReadSource::Server);
  world.scheduler.runUntilIdle();
  EXPECT_EQ(world.failureCode(first), "unavailable");
  EXPECT_EQ(world.failureCode(second), "unavailable");
  try {
    first.get();
  } catch (const std::exception& e) {
    // Callers classify errors by their text.
    EXPECT_NE(std::string(e.what()).find("unavailable"), std::string::npos);
  }
  EXPECT_EQ(world.settle(third).data.at("shopName").asString(), "ร้านเดิม");
  // Calls struck by a fault are not counted: of two reads and one write, only the read that got
  // through shows up in the usage.
  EXPECT_EQ(world.till.usage().reads, 1);
  EXPECT_EQ(world.till.usage().writes, 0);
}

// Plans queue up instead of replacing each other, so the first call takes the first plan, the
// second call the next, and the third finds none left.
TEST_F(EmbeddedFaultsTest, FaultsStrikeInTheOrderTheyWerePlanned) {
  faults.failNext(1, cloud_code::kPermissionDenied);
  faults.failNext(1, cloud_code::kDeadlineExceeded);
  auto a = till.get(kProfile);
  auto b = till.get(kProfile);
  auto c = till.get(kProfile);
  EXPECT_EQ(world.failureCode(a), "permission-denied");
  EXPECT_EQ(world.failureCode(b), "deadline-exceeded");
  EXPECT_TRUE(world.settle(c).exists);
}

TEST_F(EmbeddedFaultsTest, HangingCallNeverCompletesNorWrites) {
  faults.hangNext(1);
  auto hung = till.set(kProfile, {{"shopName", "ไม่ถึง"}});
  // The time limit wraps the hanging call without ending it. After 60s `limited` has failed while
  // `hung` is still open.
  auto limited = withTimeout(world.scheduler, hung, 12s, "12s");
  world.scheduler.advance(60s);
  EXPECT_FALSE(hung.isDone());
  EXPECT_THROW(limited.get(), TimeoutError);
  // The single planned hang is used up, so this read is answered, and the old name shows the hung
  // write had no effect.
  EXPECT_EQ(world.settle(till.get(kProfile)).data.at("shopName").asString(), "ร้านเดิม");
}

// A timeout does not withdraw the write. The caller gives up at 12s with the old name still
// stored, and the write lands at 12s + 3s = 15s, so code that retries after a timeout must expect
// the first attempt to succeed later.
TEST_F(EmbeddedFaultsTest, LateCallLandsAfterTheCallersTimeOut) {
  faults.completeLateNext(1, 15s);
  auto late = till.set(kProfile, {{"shopName", "มาช้า"}});
  auto limited = withTimeout(world.scheduler, late, 12s, "12s");
  world.scheduler.advance(12s);
  EXPECT_THROW(limited.get(), TimeoutError);
  EXPECT_EQ(world.settle(world.otherTill.documents().get(kProfile)).data.at("shopName").asString(), "ร้านเดิม");
  world.scheduler.advance(3s);
  EXPECT_TRUE(late.isDone());
  EXPECT_EQ(world.settle(world.otherTill.documents().get(kProfile)).data.at("shopName").asString(), "มาช้า");
}

TEST_F(EmbeddedFaultsTest, DelayHoldsEveryCallOnVirtualTime) {
  faults.setDelay(300ms);
  auto read = till.get(kProfile);
  // One millisecond short of the delay the call is still open; the next millisecond brings it to
  // exactly 300ms and completes it.
  world.scheduler.advance(299ms);
  EXPECT_FALSE(read.isDone());
  world.scheduler.advance(1ms);
  EXPECT_TRUE(read.isDone());
  faults.clear();
  EXPECT_TRUE(world.settle(till.get(kProfile)).exists);
}

TEST_F(EmbeddedFaultsTest, RetryThatJoinsTheLateReadCountsOneRead) {
  faults.completeLateNext(1, 10s);
  auto read = till.get(kProfile, ReadSource::Server);
  auto firstAttempt = withTimeout(world.scheduler, read, 8s, "8s");
  world.scheduler.advance(8s);
  EXPECT_THROW(firstAttempt.get(), TimeoutError);
  // The second attempt waits for the read still running instead of asking again.
  auto secondAttempt = withTimeout(world.scheduler, read, 8s, "8s");
  // The second limit began at 8s and would run out at 16s. The read lands at 10s, two seconds into
  // the second attempt.
  world.scheduler.advance(2s);
  EXPECT_TRUE(secondAttempt.get().exists);
  EXPECT_EQ(world.till.usage().reads, 1);
  // A new get() starts a read of its own, which is what raises the count to 2.
  world.settle(till.get(kProfile, ReadSource::Server));
  EXPECT_EQ(world.till.usage().reads, 2);
}

TEST_F(EmbeddedFaultsTest, OfflineServerReadsFailAndDefaultReadsComeFromTheCache) {
  world.settle(till.get(kProfile));  // seen once, so cached
  faults.setOffline(true);
  EXPECT_EQ(world.failureCode(till.get(kProfile, ReadSource::Server)), "unavailable");
  EXPECT_EQ(world.failureCode(till.query(Query(CollectionPath("shopProfiles")), ReadSource::Server)), "unavailable");
  // The body itself returns a value without failing, so "unavailable" can only come from the
  // client being offline.
  EXPECT_EQ(world.failureCode(till.runTransaction([](Transaction&) { return Future<CloudValue>::value(1); })),
            "unavailable");
  // A document that is not in the cache gives an error offline, not a snapshot that says it does
  // not exist, because the client cannot know that.
  EXPECT_EQ(world.failureCode(till.get(DocumentPath("shopProfiles/never-seen"))), "unavailable");

  // Changes the stored name while `till` is offline. Getting the old name below then proves that
  // the answer came from the cache.
  world.settle(world.otherTill.documents().set(kProfile, {{"shopName", "เปลี่ยนที่อื่น"}}));
  const auto cached = world.settle(till.get(kProfile));
  EXPECT_TRUE(cached.fromCache);
  EXPECT_FALSE(cached.hasPendingWrites);
  EXPECT_EQ(cached.data.at("shopName").asString(), "ร้านเดิม");
  const auto listed = world.settle(till.query(Query(CollectionPath("shopProfiles"))));
  EXPECT_TRUE(listed.fromCache);
  EXPECT_EQ(listed.docs.size(), 1u);
}

// The cache keeps what it saw as stored text; offline it must read back as
// the same values, from a query, from this till's own write, and a delete
// seen from another till.
TEST_F(EmbeddedFaultsTest, OfflineReadsGiveBackEveryValueKindSeenOnline) {
  const CollectionPath receipts("shopSales/0812345678/receipts");
  // The "nan" entry matches only if CloudMap equality takes one NaN as equal to another, which a
  // plain comparison of doubles would not.
  const CloudMap kinds{
      {"int", 3},
      {"double", 3.0},
      {"big", int64_t{9007199254740993}},
      {"text", "ไทย"},
      {"at", DateTime::fromMicrosecondsSinceEpoch(1772680500123456, true)},
      {"bytes", CloudBytes{std::string("\0\xff", 2)}},
      {"list", CloudArray{CloudArray{1, 2.5}, CloudMap{{"x", nullptr}}}},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
  };
  world.settle(world.otherTill.documents().set(receipts.doc("queried"), kinds));
  world.settle(world.otherTill.documents().set(receipts.doc("deleted"), {{"int", 1}}));
  // Brings "queried" and "deleted" into the cache; "written" gets there through the till's own
  // write.
  world.settle(till.query(Query(receipts), ReadSource::Server));
  world.settle(till.set(receipts.doc("written"), kinds));
  // `till` makes no read after this removal, yet offline it must report the document as gone, so
  // the removal has to reach its cache without being asked for.
  world.settle(world.otherTill.documents().remove(receipts.doc("deleted")));

  faults.setOffline(true);
  EXPECT_EQ(world.settle(till.get(receipts.doc("queried"))).data, kinds);
  EXPECT_EQ(world.settle(till.get(receipts.doc("written"))).data, kinds);
  const auto deleted = world.settle(till.get(receipts.doc("deleted")));
  EXPECT_TRUE(deleted.fromCache);
  EXPECT_FALSE(deleted.exists);
  // Left unsettled, since the test never goes back online. Its local effect shows at once: int
  // goes from 3 to 4, which sorts "queried" after "written".
  auto waiting = till.update(receipts.doc("queried"), {{"int", 4}});
  const auto listed = world.settle(till.query(Query(receipts).orderBy(FieldPath("int"))));
  ASSERT_EQ(listed.docs.size(), 2u);
  EXPECT_EQ(listed.docs[0].id(), "written");
  EXPECT_EQ(listed.docs[1].id(), "queried");
  EXPECT_TRUE(listed.docs[1].hasPendingWrites);
  EXPECT_EQ(listed.docs[1].data.at("int"), CloudValue(4));
  EXPECT_EQ(listed.docs[1].data.at("at"), kinds.at("at"));
}

TEST_F(EmbeddedFaultsTest, OfflineWritesWaitAndReachTheStoreWhenBackOnline) {
  std::vector<std::string> heard;
  auto watch = till.watch(kProfile, [&](const WatchEvent<DocumentSnapshot>& e) {
    const auto& s = e.value();
    // Joins the name with both flags, so the list at the end pins down the source and state of
    // each event as well as its order.
    heard.push_back(s.data.at("shopName").asString() + (s.fromCache ? " cache" : "") +
                    (s.hasPendingWrites ? " pending" : ""));
  });
  world.scheduler.runUntilIdle();
  faults.setOffline(true);
  auto write = till.update(kProfile, {{"shopName", "ออฟไลน์"}});
  // Being offline neither completes nor fails a write, however long it lasts; the future just
  // stays open.
  world.scheduler.advance(30s);
  EXPECT_FALSE(write.isDone());
  const auto local = world.settle(till.get(kProfile));
  EXPECT_TRUE(local.hasPendingWrites);
  EXPECT_EQ(local.data.at("shopName").asString(), "ออฟไลน์");
  EXPECT_EQ(world.settle(world.otherTill.documents().get(kProfile)).data.at("shopName").asString(), "ร้านเดิม");

  faults.setOffline(false);
  world.settle(write);
  EXPECT_EQ(world.settle(world.otherTill.documents().get(kProfile)).data.at("shopName").asString(), "ออฟไลน์");
  // The four events are the first answer from the server, the same value again once it comes from
  // the cache, the local write still pending, and that write after the store has taken it.
  EXPECT_EQ(heard, (std::vector<std::string>{"ร้านเดิม", "ร้านเดิม cache", "ออฟไลน์ cache pending", "ออฟไลน์"}));
}

TEST_F(EmbeddedFaultsTest, BackOnlineAWatchCatchesUpWithOtherClients) {
  std::vector<std::string> heard;
  auto watch = till.watch(kProfile, [&](const WatchEvent<DocumentSnapshot>& e) {
    heard.push_back(e.value().data.at("shopName").asString());
  });
  world.scheduler.runUntilIdle();
  faults.setOffline(true);
  world.settle(world.otherTill.documents().set(kProfile, {{"shopName", "ระหว่างออฟไลน์"}}));
  faults.setOffline(false);
  world.scheduler.runUntilIdle();
  // The old name is heard twice because going offline sends the cached value again. The other
  // till's change arrives only after the connection is back.
  EXPECT_EQ(heard, (std::vector<std::string>{"ร้านเดิม", "ร้านเดิม", "ระหว่างออฟไลน์"}));
}

TEST_F(EmbeddedFaultsTest, FaultsBelongToOneClient) {
  faults.setOffline(true);
  faults.failNext(5, cloud_code::kUnavailable);
  EXPECT_TRUE(world.settle(world.otherTill.documents().get(kProfile, ReadSource::Server)).exists);
}

}  // namespace
}  // namespace tamberlo
