/*
 * Lets two tills of one shop trade sales through a shared cloud store on one virtual clock. Each
 * till sells into its own queue, uploads what is pending and pulls what the other wrote. The tests
 * check that both end with the same sales, that a void travels without touching the other till's
 * stock flag, and that repeated or late uploads leave one receipt per sale.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/storage/memory_preferences.hpp"
#include "services/returns/sync_managed_sale_stock.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::sampleSale;

constexpr const char* kTwoTillShop = "0891234567";

// One till: its own cloud client, preferences, sale queue and upload.
struct Till {
  // Loads the queue in the body, once all members exist, so that a test can sell straight away.
  Till(testing::CloudSyncWorld& world, testing::CloudTill& cloud)
      : world(world),
        cloud(cloud),
        queue(preferences, cloud.fence, world.loop, world.clock, world.logger, history),
        sync(cloud.services(), [&cloud](const Sale& sale) { return syncManagedSaleStock(cloud.services(), sale); }) {
    world.settle(queue.hydrate(kTwoTillShop)).get();
  }

  void sell(const std::string& id) { world.settle(queue.enqueue(sampleSale(id, kTwoTillShop))).get(); }
  // The manual sync's bill step: upload what is pending, mark what went up.
  std::vector<Sale> pending() {
    // Copied into a value, since get() refers into the future and the future here is a temporary.
    const std::vector<SaleRow> rows = world.settle(queue.pending()).get();
    std::vector<Sale> sales;
    for (const SaleRow& row : rows) sales.push_back(*row);
    return sales;
  }
  // The list that was pushed is also the one given to the marking, so the marks are made against
  // what was sent.
  void upload() {
    const std::vector<Sale> sales = pending();
    const std::vector<std::string> ids = world.settle(sync.pushManyIds(sales)).get();
    queue.markSyncedMany(ids, kTwoTillShop, sales);
  }
  int pull() { return world.settle(queue.pullFromCloud(sync, kTwoTillShop)).get(); }
  std::set<std::string> ids() const {
    std::set<std::string> ids;
    for (const SaleRow& row : queue.forStore(kTwoTillShop)) ids.insert(row->id);
    return ids;
  }
  // Reads through the row without a check, so the id must be in this till's queue.
  Sale stored(const std::string& id) const { return *queue.get(id, kTwoTillShop); }

  testing::CloudSyncWorld& world;
  testing::CloudTill& cloud;
  // The preferences and the history lock stand before the queue because members are built in this
  // order and the queue's constructor takes both.
  MemoryPreferences preferences;
  SaleHistoryLock history;
  MemorySaleQueue queue;
  SaleCloudSync sync;
};

class TwoTillSaleSyncTest : public ::testing::Test {
 protected:
  testing::CloudSyncWorld world_;
  // Shares the loop, store and clock with the first till but has its own folder, so the two meet
  // only in the cloud store.
  testing::CloudTill secondCloud_{world_.loop, world_.store, world_.clock, world_.logger,
                                  world_.temp.path() / "second"};
  Till first_{world_, world_.till};
  Till second_{world_, secondCloud_};
};

TEST_F(TwoTillSaleSyncTest, BothTillsEndWithTheSameSalesAndAVoidKeepsEachTillsStockFlag) {
  first_.sell("a1");
  first_.sell("a2");
  second_.sell("b1");
  first_.upload();
  second_.upload();
  // The count covers sales this till did not have: the first lacks b1, and the second lacks a1 and
  // a2. Its own uploads do not count.
  EXPECT_EQ(first_.pull(), 1);
  EXPECT_EQ(second_.pull(), 2);

  const std::set<std::string> all = {"a1", "a2", "b1"};
  EXPECT_EQ(first_.ids(), all);
  EXPECT_EQ(second_.ids(), all);
  EXPECT_EQ(first_.queue.pendingCount(), 0);
  EXPECT_EQ(second_.queue.pendingCount(), 0);

  // Set on the second till alone. The pull below brings in the voided a1, and it must neither
  // clear this flag nor pass it on to the first till.
  second_.queue.markStockApplied("a1", kTwoTillShop);
  world_.settle(first_.queue.voidSale("a1", kTwoTillShop, "ลูกค้ายกเลิก")).get();
  first_.upload();
  // Of the three sales just the voided one has changed since the last pull, hence 1 and not 3.
  EXPECT_EQ(second_.pull(), 1);

  const Sale voided = second_.stored("a1");
  EXPECT_EQ(voided.status, SaleStatus::voided);
  EXPECT_EQ(voided.cancelReason, "ลูกค้ายกเลิก");
  EXPECT_TRUE(voided.stockApplied);
  EXPECT_TRUE(voided.cloudSynced);
  EXPECT_FALSE(first_.stored("a1").stockApplied);
}

TEST_F(TwoTillSaleSyncTest, ALostReplyAndARepeatedUploadWriteOneReceiptPerSaleAndMarkEachOnce) {
  for (const char* id : {"a1", "a2", "a3"}) first_.sell(id);
  int notices = 0;
  const Subscription counting = first_.queue.listen([&notices] { ++notices; });
  // Taken once and pushed twice, so the second upload repeats bills that are already marked as
  // synced.
  const std::vector<Sale> sales = first_.pending();
  world_.till.client.faults().completeLateNext(1, 9s);  // past the 8 s batch time-out

  for (int upload = 0; upload < 2; ++upload) {
    const std::vector<std::string> ids = world_.settle(first_.sync.pushManyIds(sales)).get();
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "a3"}));
    first_.queue.markSyncedMany(ids, kTwoTillShop, sales);
  }
  world_.loop.advance(2s);  // the late first attempt lands as well

  // The late attempt, its retry and the repeated upload all write the same three sales, and three
  // receipts must remain.
  EXPECT_EQ(world_.store.list(CollectionPath(std::string("shopSales/") + kTwoTillShop + "/receipts")).size(), 3u);
  // The second marking finds nothing left to change, so listeners hear once and not twice.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(first_.queue.pendingCount(), 0);
}

}  // namespace
}  // namespace tamberlo
