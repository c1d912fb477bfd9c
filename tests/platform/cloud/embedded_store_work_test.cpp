/*
 * Drives the embedded store with its SQLite work on a worker thread and checks that callers still
 * see the behaviour of a single loop. A call goes from a client to the store and on to the worker,
 * and its answer comes back through the scheduler, so a test has to run the scheduler to see it.
 * The later tests cover calls that outlast their deadline, their client or the store itself.
 */
#include "platform/cloud/embedded_store_work.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

const CollectionPath kWorkerReceipts("shopSales/081/receipts");

// Two tills over a store whose SQLite work runs on its worker, as in the
// program. Waits use real time, bounded, for the worker's answers.
struct WorkerWorld {
  // The order of these members matters: the store is built on the scheduler and the clients on the
  // store, and destruction in reverse takes the clients down first and the scheduler last.
  ManualScheduler scheduler;
  EmbeddedCloudStore store{scheduler, ":memory:", EmbeddedStoreThread::Worker};
  EmbeddedCloudClient till{store};
  EmbeddedCloudClient otherTill{store};

  template <class T>
  T settle(const Future<T>& future) {
    if (!scheduler.runUntil([&] { return future.isDone(); }, std::chrono::seconds(60))) {
      throw std::logic_error("future still pending");
    }
    return future.get();
  }
};

// An exception_ptr has to be rethrown to be looked into. An exception of another type yields "",
// so the comparison with an expected code fails instead of the helper throwing.
std::string codeOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code();
  } catch (...) {
    return "";
  }
}

TEST(EmbeddedStoreWorker, CallsAnswerOnTheLoopInTheOrderAsked) {
  WorkerWorld world;
  const auto loop = std::this_thread::get_id();
  std::vector<std::string> order;
  auto& till = world.till.documents();
  auto& other = world.otherTill.documents();
  auto first = till.set(kWorkerReceipts.doc("a"), {{"total", 1}}).then([&] {
    EXPECT_EQ(std::this_thread::get_id(), loop);
    order.push_back("set a");
  });
  auto batch = other.batch();
  batch.set(kWorkerReceipts.doc("b"), {{"total", 2}});
  // The update needs document a from the first call, which has not been answered yet, so it
  // succeeds only if the store keeps the order of calls across clients. It raises a's total from 1
  // to 3, which puts a behind b's 2 in the query.
  batch.update(kWorkerReceipts.doc("a"), {{"total", 3}});
  auto second = batch.commit().then([&] { order.push_back("batch"); });
  auto read = till.query(Query(kWorkerReceipts).orderBy("total"), ReadSource::Server).then([&](const QuerySnapshot& q) {
    order.push_back("query");
    return q;
  });
  const QuerySnapshot answer = world.settle(read);
  EXPECT_EQ(order, (std::vector<std::string>{"set a", "batch", "query"}));
  ASSERT_EQ(answer.docs.size(), 2u);
  EXPECT_EQ(answer.docs[0].id(), "b");
  EXPECT_EQ(answer.docs[1].data.at("total").asInt(), 3);
  EXPECT_EQ(world.otherTill.usage().writes, 2);
}

TEST(EmbeddedStoreWorker, TransactionsRetryAndWatchesHearEveryChange) {
  WorkerWorld world;
  auto& till = world.till.documents();
  const DocumentPath counter("shopCounters/081");
  world.settle(till.set(counter, {{"n", 0}}));
  std::vector<int64_t> heard;
  auto watch = world.otherTill.documents().watch(counter, [&](const WatchEvent<DocumentSnapshot>& e) {
    if (!e.isError()) heard.push_back(e.value().data.at("n").asInt());
  });
  ASSERT_TRUE(world.scheduler.runUntil([&] { return heard.size() == 1; }));

  auto increment = [&] {
    return till.runTransaction([counter](Transaction& t) -> Future<CloudValue> {
      const DocumentSnapshot now = co_await t.get(counter);
      t.set(counter, {{"n", now.data.at("n").asInt() + 1}});
      co_return CloudValue();
    });
  };
  // The other till writes between the first attempt's read and its commit.
  world.till.documents().beforeNextTransactionCommit([&] {
    // This makes the first attempt's read of 0 stale. The rerun reads 10 and writes 11, the second
    // increment writes 12, and the 1 from the first attempt is never heard.
    return world.otherTill.documents().set(counter, {{"n", 10}});
  });
  world.settle(increment());
  world.settle(increment());
  ASSERT_TRUE(world.scheduler.runUntil([&] { return heard.size() == 4; }));
  EXPECT_EQ(heard, (std::vector<int64_t>{0, 10, 11, 12}));
}

TEST(EmbeddedStoreWorker, ACommitPastItsDeadlineWritesNothing) {
  for (const auto thread : {EmbeddedStoreThread::Loop, EmbeddedStoreThread::Worker}) {
    ManualScheduler scheduler;
    EmbeddedCloudStore store(scheduler, ":memory:", thread);
    // Already true when the commit is asked for, so the deadline counts as passed before the write
    // can begin.
    auto abandoned = std::make_shared<std::atomic<bool>>(true);
    auto commit = store.commitLater({WriteOperation::set(kWorkerReceipts.doc("a"), {{"total", 1}}, {})}, {}, abandoned);
    ASSERT_TRUE(scheduler.runUntil([&] { return commit.isDone(); }));
    ASSERT_TRUE(commit.hasError());
    EXPECT_EQ(codeOf(commit.exception()), "deadline-exceeded");
    EXPECT_FALSE(store.read(kWorkerReceipts.doc("a")).exists);
  }
}

TEST(EmbeddedStoreWorker, AClientGoneWhileItsCallRunsHearsNothing) {
  WorkerWorld world;
  auto leaving = std::make_unique<EmbeddedCloudClient>(world.store);
  const Future<DocumentSnapshot> orphan = leaving->documents().get(kWorkerReceipts.doc("a"));
  // Gone in the turn after the one that hands the read to the worker, so
  // before the worker's answer can come.
  world.scheduler.post([&] { leaving.reset(); });
  world.scheduler.runUntilIdle();
  ASSERT_FALSE(leaving);
  // Asked after it, so answered after it.
  world.settle(world.till.documents().get(kWorkerReceipts.doc("a")));
  // The later read has its answer by now, so a future still pending was dropped and is not just
  // slow.
  EXPECT_FALSE(orphan.isDone());
}

TEST(EmbeddedStoreWorker, WorkQueuedWhenTheStoreGoesIsDone) {
  TempFolder folder;
  // A file rather than :memory:, whose content would vanish with the store.
  const std::string file = (folder.path() / "cloud.sqlite").string();
  ManualScheduler scheduler;
  {
    // The scheduler is not run inside this block, so the 20 writes cannot count on the loop to be
    // carried out before the store is gone.
    EmbeddedCloudStore store(scheduler, file, EmbeddedStoreThread::Worker);
    for (int i = 0; i < 20; ++i)
      store.commitLater({WriteOperation::set(kWorkerReceipts.doc("r" + std::to_string(i)), {{"i", i}}, {})});
  }
  scheduler.runUntilIdle();
  EmbeddedCloudStore reopened(scheduler, file);
  EXPECT_EQ(reopened.list(kWorkerReceipts).size(), 20u);
}

}  // namespace
}  // namespace tamberlo
