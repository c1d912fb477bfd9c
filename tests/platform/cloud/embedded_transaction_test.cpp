/*
 * Exercises transactions and batches from two tills that share one store. A transaction body reads
 * documents, queues writes and returns a value; the commit then succeeds, or the body runs again
 * because a document it read has changed. Tests stage such a conflict with
 * beforeNextTransactionCommit, which lets the other till write between read and commit, and count
 * the runs of the body to tell a retry from a failure. The batch tests check that writes land
 * together or not at all.
 */
#include "platform/cloud/embedded_transaction.hpp"

#include <gtest/gtest.h>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;
using namespace std::chrono_literals;

const DocumentPath kMembers("shopMembers/0812345678");
const DocumentPath kTicket("systemSupportTickets/k1");

class EmbeddedTransactionTest : public ::testing::Test {
 protected:
  CloudWorld world;
  EmbeddedDocuments& till = world.till.documents();
  EmbeddedDocuments& other = world.otherTill.documents();

  // Expects the document to exist with a points field, so a test that calls this seeds kMembers
  // first.
  int64_t points() { return world.settle(till.get(kMembers, ReadSource::Server)).data.at("points").asInt(); }
};

// Adds `add` points to the member document, as a till would.
Future<CloudValue> addPoints(Transaction& tx, int64_t add, int* runs) {
  // Counted before the first suspension, so an attempt that later loses its commit is counted too.
  ++*runs;
  const DocumentSnapshot snap = co_await tx.get(kMembers);
  const int64_t now = snap.exists ? snap.data.at("points").asInt() : 0;
  tx.set(kMembers, {{"points", now + add}});
  co_return now + add;
}

TEST_F(EmbeddedTransactionTest, ReadsThenWritesAndYieldsTheBodysValue) {
  world.settle(till.set(kMembers, {{"points", 10}}));
  int runs = 0;
  auto result = till.runTransaction([&](Transaction& tx) { return addPoints(tx, 5, &runs); });
  EXPECT_EQ(world.settle(result).asInt(), 15);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(points(), 15);
}

TEST_F(EmbeddedTransactionTest, ReRunsWhenItsReadDocumentChanged) {
  world.settle(till.set(kMembers, {{"points", 10}}));
  // Another till adds 5 points between this body's read and its commit.
  till.beforeNextTransactionCommit([&] { return other.update(kMembers, {{"points", 15}}); });
  // The first run reads 10 and aims for 20, but the hook leaves 15, so that commit is refused. The
  // second reads 15 and yields 25; a stored 20 would have lost the other till's 5 points.
  int runs = 0;
  auto result = till.runTransaction([&](Transaction& tx) { return addPoints(tx, 10, &runs); });
  EXPECT_EQ(world.settle(result).asInt(), 25);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(points(), 25);
}

TEST_F(EmbeddedTransactionTest, ConflictOnEveryAttemptAbortsWithNothingWritten) {
  world.settle(till.set(kMembers, {{"points", 10}}));
  int runs = 0;
  int64_t elsewhere = 100;
  // A hook serves one commit, so it arms the next one before it writes. The value differs each
  // time, 101 and then 102, which makes both attempts stale.
  std::function<void()> interfere = [&] {
    till.beforeNextTransactionCommit([&] {
      interfere();
      return other.set(kMembers, {{"points", ++elsewhere}});
    });
  };
  interfere();
  auto result = till.runTransaction([&](Transaction& tx) { return addPoints(tx, 1, &runs); }, {.maxAttempts = 2});
  EXPECT_EQ(world.failureCode(result), "aborted");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(points(), elsewhere);
}

TEST_F(EmbeddedTransactionTest, BodyThatThrowsAbortsWithNoWrites) {
  world.settle(till.set(kMembers, {{"points", 10}}));
  auto result = till.runTransaction([&](Transaction& tx) -> Future<CloudValue> {
    const auto snap = co_await tx.get(kMembers);
    // Writes wait until the body has returned, so the throw below discards both: neither the
    // balance of -40 nor the ticket is stored.
    tx.set(kMembers, {{"points", snap.data.at("points").asInt() - 50}});
    tx.set(kTicket, {{"note", "never"}});
    throw std::runtime_error("ยอดสมาชิกไม่พอหลังรวมรายการจากหลายเครื่อง");
  });
  world.scheduler.runUntilIdle();
  ASSERT_TRUE(result.hasError());
  EXPECT_THROW(result.get(), std::runtime_error);
  EXPECT_EQ(points(), 10);
  EXPECT_FALSE(world.settle(till.get(kTicket)).exists);
}

TEST_F(EmbeddedTransactionTest, CreatesOnlyWhenAbsentWithTheServerTime) {
  world.scheduler.advance(90s);
  auto createOnce = [&](const std::string& subject) {
    // subject is copied because the body may run after createOnce has returned.
    return till.runTransaction([&, subject](Transaction& tx) -> Future<CloudValue> {
      const auto snap = co_await tx.get(kTicket);
      if (snap.exists) co_return false;
      // The stored value is the store's clock time: the 90 s advanced above are the 1:30 in the
      // expected 03:01:30.
      tx.set(kTicket, {{"subject", subject}, {"createdAt", CloudValue::serverTimestamp()}});
      co_return true;
    });
  };
  EXPECT_TRUE(world.settle(createOnce("first")).asBool());
  EXPECT_FALSE(world.settle(createOnce("second")).asBool());
  const auto stored = world.settle(other.get(kTicket, ReadSource::Server));
  EXPECT_EQ(stored.data.at("subject").asString(), "first");
  EXPECT_EQ(stored.data.at("createdAt").asTimestamp(), DateTime::utc(2026, 1, 1, 3, 1, 30));
}

TEST_F(EmbeddedTransactionTest, ReadAfterWriteIsRefused) {
  // A transaction's reads must come before its writes, even when they concern different documents.
  // Breaking that order fails the whole transaction, including the set already queued.
  auto result = till.runTransaction([&](Transaction& tx) -> Future<CloudValue> {
    tx.set(kMembers, {{"points", 1}});
    co_await tx.get(kTicket);
    co_return nullptr;
  });
  EXPECT_EQ(world.failureCode(result), "invalid-argument");
  EXPECT_FALSE(world.settle(till.get(kMembers)).exists);
}

TEST_F(EmbeddedTransactionTest, PastItsTimeLimitItFailsAndWritesNothing) {
  // Holds the body between its read and its write. The clock moves by exactly the 10 s timeout,
  // which already counts as too late, and the step completes only afterwards, so a set made that
  // late must come to nothing.
  Promise<void> slowStep;
  auto result = till.runTransaction(
      [&](Transaction& tx) -> Future<CloudValue> {
        co_await tx.get(kMembers);
        co_await slowStep.future();
        tx.set(kMembers, {{"points", 99}});
        co_return nullptr;
      },
      {.timeout = 10s, .maxAttempts = 2});
  world.scheduler.advance(10s);
  EXPECT_EQ(world.failureCode(result), "deadline-exceeded");
  slowStep.setValue();
  world.scheduler.runUntilIdle();
  EXPECT_FALSE(world.settle(till.get(kMembers)).exists);
}

TEST_F(EmbeddedTransactionTest, CommitErrorsOtherThanConflictsEndTheTransaction) {
  int runs = 0;
  auto result = till.runTransaction([&](Transaction& tx) -> Future<CloudValue> {
    ++runs;
    co_await tx.get(kMembers);
    // update needs an existing document. A rerun would meet the same answer, so the error goes to
    // the caller after one run.
    tx.update(kMembers, {{"points", 1}});
    co_return nullptr;
  });
  EXPECT_EQ(world.failureCode(result), "not-found");
  EXPECT_EQ(runs, 1);
}

TEST(EmbeddedBatch, FailingBatchLeavesNothingWritten) {
  CloudWorld world;
  auto& docs = world.till.documents();
  const DocumentPath a("shopSales/081/receipts/a"), b("shopSales/081/receipts/b");
  auto batch = docs.batch();
  // The failing update stands behind two writes that would succeed by themselves, so both would
  // remain if the batch were not all or nothing.
  batch.set(a, {{"total", 1}})
      .set(b, {{"total", 2}})
      .update(DocumentPath("shopSales/081/receipts/missing"), {{"x", 1}});
  EXPECT_EQ(world.failureCode(batch.commit()), "not-found");
  EXPECT_FALSE(world.settle(docs.get(a)).exists);
  EXPECT_FALSE(world.settle(docs.get(b)).exists);
  EXPECT_EQ(world.till.usage().writes, 0);
}

TEST(EmbeddedBatch, HoldsAtMostFiveHundredWrites) {
  CloudWorld world;
  auto& docs = world.till.documents();
  auto fill = [&](int count) {
    auto batch = docs.batch();
    for (int i = 0; i < count; ++i)
      batch.set(CollectionPath("shopSales/081/receipts").doc("s" + std::to_string(i)), {{"i", i}});
    return batch;
  };
  // One write too many refuses the whole batch, not just the last write: s0 is absent too. The 500
  // counted below therefore belong to the second batch alone.
  EXPECT_EQ(world.failureCode(fill(501).commit()), "invalid-argument");
  EXPECT_FALSE(world.settle(docs.get(DocumentPath("shopSales/081/receipts/s0"))).exists);
  world.settle(fill(500).commit());
  EXPECT_EQ(world.till.usage().writes, 500);
  EXPECT_EQ(world.settle(docs.query(Query(CollectionPath("shopSales/081/receipts")))).docs.size(), 500u);
}

TEST(EmbeddedBatch, CommitsOnlyOnce) {
  CloudWorld world;
  auto batch = world.till.documents().batch();
  batch.set(DocumentPath("a/b"), {{"x", 1}});
  world.settle(batch.commit());
  // A batch is spent once committed, even when that commit succeeded.
  EXPECT_EQ(world.failureCode(batch.commit()), "failed-precondition");
}

}  // namespace
}  // namespace tamberlo
