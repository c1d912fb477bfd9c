/*
 * Kills a child process at chosen steps while it voids sales, then reopens the same SQLite file in
 * the parent and checks what survived. An environment variable picks the role: the child test
 * skips without it and the parent test skips with it. The child reports a step after a preferences
 * write and after an answered store or void. The first pair of tests draws kill points at random
 * over one growing database. The second pair builds a new shop for each kill point and follows the
 * surviving void up to the cloud and its shared stock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "core/pref_keys.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/returns/sync_managed_sale_stock.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

// Also checked by the parent test, which skips when it is set, so a child process can never start
// children of its own.
constexpr const char* kVoidChildVariable = "TAMBERLO_SALE_VOID_CRASH_CHILD";
constexpr const char* kOfflineVoidChildVariable = "TAMBERLO_SALE_OFFLINE_VOID_CRASH_CHILD";
constexpr const char* kUploadedBill = "b1";
constexpr const char* kVoidCommitLine = "#commit";
constexpr const char* kVoidShop = "0812223333";

// Derives the reason from the id, so the parent can work out the expected text of any voided bill
// by itself: bill r0-3 must carry "เหตุ r0-3".
std::string voidReasonFor(const std::string& id) { return "เหตุ " + id; }

// Child and parent both build the path here from the shared folder, which is what makes them open
// the same database.
std::filesystem::path voidDatabaseIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }

// Preferences that mark each transaction as a step, so that kills land
// before and after the void's write.
class VoidReportingPreferences : public SqlitePreferences {
 public:
  // Passes the same time value and key prefixes as the parent's plain SqlitePreferences, so both
  // processes open the file alike.
  VoidReportingPreferences(const std::filesystem::path& folder, Logger& logger, testing::CrashChild& child)
      : SqlitePreferences(voidDatabaseIn(folder).string(), logger, std::chrono::seconds(5),
                          {std::string(pref_keys::kSaleRowPrefix)}),
        child_(child) {}
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    // The write comes first and the step second, whatever the write returned. A child stopped at
    // this step has therefore run the write but not yet handed its result to the caller.
    const bool stored = SqlitePreferences::setStrings(entries);
    child_.step(kVoidCommitLine);
    return stored;
  }
  // The void's own commit (the voided row with its stock) runs on a worker.
  Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string> removals) override {
    // The step is marked in the continuation, after the commit has finished and before the caller
    // sees the answer. The lambda holds this, so these preferences must live until the commit is
    // done.
    return SqlitePreferences::commitStrings(scheduler, std::move(entries), std::move(removals))
        .then([this](bool stored) {
          child_.step(kVoidCommitLine);
          return stored;
        });
  }

 private:
  testing::CrashChild& child_;
};

// The child: completes a bill, then voids it, over and over, and marks each
// bill once stored ("e:" id) and each void once it answered ("v:" id).
TEST(SaleVoidCrashChild, VoidsUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kVoidChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the void crash test";
  MemoryLogger logger;
  VoidReportingPreferences prefs(child->folder(), logger, *child);
  ManualScheduler loop;
  testing::SaleQueueWorld world(child->folder());
  auto queue = world.queue(prefs, loop, logger);
  // All rounds share one folder, so the sales that earlier children left behind are loaded before
  // new ones are added.
  auto hydrated = queue->hydrate(kVoidShop);
  loop.runUntil([&] { return hydrated.isDone(); });
  // There is no exit condition: the loop ends when the process is killed or an assertion returns
  // from the test.
  for (int i = 0;; ++i) {
    // The round is part of the id because the database outlives the child. The fourth bill of
    // round 2 is r2-3 and cannot collide with r1-3.
    const std::string id = "r" + std::to_string(child->round()) + "-" + std::to_string(i);
    auto stored = queue->enqueue(sampleSale(id, kVoidShop));
    // The store has to be answered by the time the loop is idle, whereas the void below is waited
    // for because its commit runs on a worker.
    loop.runUntilIdle();
    ASSERT_TRUE(stored.isDone() && !stored.hasError()) << id;
    child->step("e:" + id);
    auto voided = queue->voidSale(id, kVoidShop, voidReasonFor(id));
    loop.runUntil([&] { return voided.isDone(); });
    ASSERT_FALSE(voided.hasError()) << id;
    // Reported only after the void has answered without an error. The parent depends on this
    // order, since it demands a voided row for any v: line it received.
    child->step("v:" + id);
  }
}

// The folder and the acknowledged lines are kept over all 24 rounds, so each round checks its own
// bills and also that the bills of earlier rounds survived another kill and restart.
TEST(SaleVoidCrashTest, AnAnsweredVoidIsNeverFoundActiveAfterAKill) {
  if (std::getenv(kVoidChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  std::mt19937 random(20260305);
  std::set<std::string> acked;
  for (int round = 0; round < 24; ++round) {
    // A bill reports at least its e: and v: lines, so four bills give eight steps or more and a
    // kill at step 9 falls no later than the fifth bill.
    const size_t number = std::uniform_int_distribution<size_t>(1, 9)(random);
    const testing::CrashChildRun run{kVoidChildVariable, "SaleVoidCrashChild.VoidsUntilKilled"};
    testing::CrashChildEnd end;
    ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, temp.path(), round, {.number = number}));
    // The child loops without end, so a child that was not killed must have stopped on a failure
    // of its own.
    ASSERT_TRUE(end.killed) << "round " << round;
    acked.insert(end.steps.begin(), end.steps.end());
    // The commit marker names no bill. Left in the set, it would be cut to "ommit" by substr(2)
    // below and reported as a lost bill.
    acked.erase(kVoidCommitLine);

    // Everything from here is rebuilt from the file, and it is destroyed at the end of the round,
    // before the next child starts.
    MemoryLogger logger;
    SqlitePreferences prefs(voidDatabaseIn(temp.path()).string(), logger, std::chrono::seconds(5),
                            {std::string(pref_keys::kSaleRowPrefix)});
    ManualScheduler loop;
    testing::SaleQueueWorld world(temp.path());
    auto queue = world.queue(prefs, loop, logger);
    auto hydrated = queue->hydrate(kVoidShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    // Counts stored rows by the id inside their JSON text and not by key, so one sale kept under
    // two keys shows up as a count of 2.
    std::map<std::string, int> stored;
    for (const auto& key : queue->storedRows().keys()) {
      ++stored[nlohmann::ordered_json::parse(*prefs.getString(key))["id"].get<std::string>()];
    }
    for (const std::string& line : acked) {
      const std::string id = line.substr(2);
      const SaleRow bill = queue->get(id, kVoidShop);
      ASSERT_TRUE(bill) << "round " << round << " lost " << id;
      // A bill with just an e: line may be active or voided, because the kill can fall between the
      // void's write and its answer. Only an answered void has a fixed outcome.
      if (line.starts_with("v:")) {
        ASSERT_EQ(bill->status, SaleStatus::voided) << "round " << round << " brought back " << id;
      }
    }
    // This covers voids that were written but never answered too: a row found voided must also
    // hold its own reason, so a half-applied void fails here.
    for (const auto& [key, bill] : queue->rows()) {
      if (bill->status == SaleStatus::voided) ASSERT_EQ(bill->cancelReason, voidReasonFor(bill->id));
    }
    for (const auto& [id, count] : stored) ASSERT_EQ(count, 1) << "round " << round << " doubled " << id;
  }
  // Guards against a run that proves little: 24 lines means one new acknowledgement per round on
  // average.
  EXPECT_GE(acked.size(), 24u);
}

// The child of the offline case: a till without its cloud voids the bill
// that went up before.
TEST(SaleVoidCrashChild, VoidsTheUploadedBillOffline) {
  const auto child = testing::CrashChild::fromEnvironment(kOfflineVoidChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the offline void crash test";
  MemoryLogger logger;
  VoidReportingPreferences prefs(child->folder(), logger, *child);
  ManualScheduler loop;
  testing::SaleQueueWorld world(child->folder());
  auto queue = world.queue(prefs, loop, logger);
  auto hydrated = queue->hydrate(kVoidShop);
  loop.runUntil([&] { return hydrated.isDone(); });
  // This process builds no SaleCloudSync, so the void can reach only the local database and has to
  // wait there for the parent's upload.
  auto voided = queue->voidSale(kUploadedBill, kVoidShop, voidReasonFor(kUploadedBill));
  loop.runUntil([&] { return voided.isDone(); });
  ASSERT_FALSE(voided.hasError());
  child->step(std::string("v:") + kUploadedBill);
}

// One round of the offline case: the shop's shared stock of the bill's
// product, the bill sold and uploaded, then voided by a killed child.
class OfflineVoidRound {
 public:
  // The shared stock starts at 10 and uploading the bill takes 2 from it, which gives the 8 that
  // the test checks before it starts the child.
  OfflineVoidRound() {
    const std::string shop = kVoidShop;
    testing::putCloudDocument(cloud_.store, "shopSales/" + shop,
                              {{"storeId", shop}, {"stockManagedSince", {{"p_water", "2026-03-01T00:00:00.000Z"}}}});
    testing::putCloudDocument(
        cloud_.store, "shopProductPatches/" + shop,
        {{"storeId", shop},
         {"patches", {{"p_water", {{"id", "p_water"}, {"storeId", shop}, {"stock", 10.0}, {"stockManaged", true}}}}}});
    auto queue = openQueue();
    cloud_.settle(queue->enqueue(sampleSale(kUploadedBill, kVoidShop))).get();
    upload(*queue);
    // The synced mark must be on disk before the child opens the file, or the child would void a
    // bill that looks as if it had never gone up.
    cloud_.settle(queue->flushPersist()).get();
    // The queue was built on the preferences, so it goes first. Releasing both leaves the file to
    // the child.
    queue.reset();
    prefs_.reset();
  }

  // Replaces prefs_, on which any earlier queue was built, so that queue must be destroyed before
  // this is called again.
  std::unique_ptr<MemorySaleQueue> openQueue() {
    prefs_ = std::make_unique<SqlitePreferences>(voidDatabaseIn(folder()).string(), logger_, std::chrono::seconds(5),
                                                 std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
    auto queue = queues_.queue(*prefs_, cloud_.loop, logger_);
    cloud_.settle(queue->hydrate(kVoidShop)).get();
    return queue;
  }
  // The regular upload: what is pending goes up, what went up is marked.
  void upload(MemorySaleQueue& queue) {
    std::vector<Sale> sales;
    const auto pending = cloud_.settle(queue.pending());  // held: get() refers into it
    for (const SaleRow& row : pending.get()) sales.push_back(*row);
    auto written = cloud_.settle(sync_.pushManyIds(sales));
    // After a failed or unfinished push nothing is marked, so the bills stay pending for the next
    // upload.
    if (written.isDone() && !written.hasError()) queue.markSyncedMany(written.get(), kVoidShop, sales);
  }
  const std::filesystem::path& folder() const { return folder_; }
  // Reads the store directly and not through the till's client, so it still answers while the
  // client is set offline.
  double sharedStock() const {
    return testing::cloudDocument(cloud_.store,
                                  std::string("shopProductPatches/") + kVoidShop)["patches"]["p_water"]["stock"];
  }
  nlohmann::ordered_json receipt() const {
    return testing::cloudDocument(cloud_.store, std::string("shopSales/") + kVoidShop + "/receipts/" + kUploadedBill);
  }
  size_t receipts() const {
    return cloud_.store.list(CollectionPath(std::string("shopSales/") + kVoidShop + "/receipts")).size();
  }
  EmbeddedFaults& faults() { return cloud_.till.client.faults(); }

 private:
  static std::filesystem::path madeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }

  // The order of these members matters: folder_ is made from cloud_, queues_ from folder_, and
  // sync_ from cloud_'s services.
  testing::CloudSyncWorld cloud_;
  MemoryLogger logger_;
  std::filesystem::path folder_ = madeFolder(cloud_.temp.path() / "queue");
  testing::SaleQueueWorld queues_{folder_};
  std::unique_ptr<SqlitePreferences> prefs_;
  // The callback ties the stock change to the push of a sale, which is how a voided bill gives its
  // stock back on upload. It holds this, so the object must stay where it was built.
  SaleCloudSync sync_{cloud_.till.services(),
                      [this](const Sale& sale) { return syncManagedSaleStock(cloud_.till.services(), sale); }};
};

TEST(SaleVoidCrashTest, AVoidMadeOfflineStaysPendingGoesUpOnceAndReturnsSharedStockOnce) {
  if (std::getenv(kOfflineVoidChildVariable) != nullptr) GTEST_SKIP();
  // Killed at each step in turn: after the void's write, before or after
  // its answer, until the child got through.
  bool through = false;
  // Each pass kills one step later in a fresh world, and the loop ends with the first child that
  // finishes by itself.
  for (size_t number = 1; !through; ++number) {
    SCOPED_TRACE("killed at step " + std::to_string(number));
    OfflineVoidRound world;
    ASSERT_EQ(world.sharedStock(), 8.0);
    const testing::CrashChildRun run{kOfflineVoidChildVariable, "SaleVoidCrashChild.VoidsTheUploadedBillOffline"};
    testing::CrashChildEnd end;
    ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, world.folder(), 0, {.number = number}));
    through = !end.killed;
    // With a commit step and an answer step, number 3 is the earliest that can get through. A
    // smaller number would mean that a step was never reported.
    if (through) EXPECT_GE(number, 3u) << "the void's write and its answer";

    auto queue = world.openQueue();
    const SaleRow restarted = queue->get(kUploadedBill, kVoidShop);
    ASSERT_TRUE(restarted);
    // This holds even for a kill at step 1, because the step is marked after the commit and not
    // before it.
    ASSERT_EQ(restarted->status, SaleStatus::voided);
    EXPECT_EQ(queue->pendingCount(), 1);

    world.faults().setOffline(true);
    world.upload(*queue);
    EXPECT_EQ(queue->pendingCount(), 1) << "the bill stays pending while the cloud is offline";
    EXPECT_EQ(world.sharedStock(), 8.0);

    world.faults().setOffline(false);
    world.upload(*queue);
    // The repeat must find nothing to send. A second return of the stock would lift it from 10 to
    // 12.
    world.upload(*queue);
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(world.receipts(), 1u);
    EXPECT_EQ(world.receipt()["status"], "voided");
    EXPECT_EQ(world.sharedStock(), 10.0) << "the shared stock rises once";
  }
}

}  // namespace
}  // namespace tamberlo
