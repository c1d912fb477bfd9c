/*
 * Checks the holders that merge a till's own bills with receipts loaded from the cloud, and the
 * source that does the loading. HolderWorld wires a sale queue, member store, session and embedded
 * cloud on virtual time. A test puts bills in the queue or receipts in the cloud, signs in,
 * advances the clock and reads the merged lists. Local bills show as soon as they are queued,
 * while cloud receipts need settleLoads(). The last test drives ReportSalesSource alone, with a
 * load answered by hand, to fix the order of its state changes.
 */
#include "features/admin/reports/report_data_holders.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/write_operation.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

// The session, the queue, the bills and the receipt path share this id, so a bill and the
// signed-in shop belong together.
constexpr const char* kHolderShop = "0891234567";

// Only the id and the time vary between these bills, since the time decides which period or range
// a bill falls in.
Sale holderSale(const std::string& id, DateTime createdAt) {
  Sale sale = testing::sampleSale(id, kHolderShop);
  sale.createdAt = createdAt;
  return sale;
}

// Keeps the list's order, so comparisons check the sorting as well as the contents. The list
// pointer must not be null.
std::vector<std::string> idsOf(const ReportSalesList& list) {
  std::vector<std::string> ids;
  for (const SaleRow& sale : *list) ids.push_back(sale->id);
  return ids;
}

// One till on the embedded cloud with its sale queue, member store and the
// report holders over them, on virtual time.
struct HolderWorld {
  // Members are built in the order they are declared, not in the order written here. The queue
  // needs `history`, the member store needs `tail`, and `holders` refers to nearly all of them, so
  // it is declared last and destroyed first.
  HolderWorld()
      : queue(preferences, world.till.fence, world.loop, world.clock, world.logger, history),
        members(preferences, world.till.fence, world.loop, world.clock, world.logger, MemberCloudOperations{}, tail),
        saleCloud(world.till.services(), {}),
        storeCloud{.documents = world.till.client.documents(),
                   .retry = world.till.retry,
                   .scope = world.till.scope,
                   .fence = world.till.fence,
                   .clock = world.clock,
                   .logger = world.logger,
                   .appExists = [] { return true; },
                   .ensureAppCheckReady = [] { return Future<bool>::value(true); },
                   .refreshAccess = [] { return Future<bool>::value(false); }},
        holders({.session = session,
                 .queue = queue,
                 .saleCloud = saleCloud,
                 .supplements =
                     {.cloud = storeCloud, .preferences = preferences, .members = members, .scheduler = world.loop},
                 .scheduler = world.loop,
                 .clock = world.clock}) {
    // The queue is hydrated for the shop before a test can enqueue anything.
    world.settle(queue.hydrate(kHolderShop));
  }

  void signIn() { session.set(StoreSession{.storeId = kHolderShop, .storeName = "ร้าน", .staffName = "สมชาย"}); }
  // Writes the receipt straight into the cloud store without passing through the queue, so a list
  // can get it only by loading. The payload comes from the same SaleCloudSync the holders load
  // with, which keeps the stored form readable to them.
  void putCloudReceipt(const Sale& sale) {
    Sale synced = sale;
    synced.cloudSynced = true;
    world.store.commit(
        {WriteOperation::set(CollectionPath(std::string("shopSales/") + kHolderShop + "/receipts").doc(sale.id),
                             cloudMapFromJson(saleCloud.payload(synced, kHolderShop)), {})});
  }
  // Moves virtual time five seconds on, which runs the scheduled loads without any real waiting.
  void settleLoads() { world.loop.advance(std::chrono::seconds(5)); }

  testing::CloudSyncWorld world;
  MemoryPreferences preferences;
  SaleHistoryLock history;
  MemorySaleQueue queue;
  MemberWriteTail tail;
  MemberStore members;
  SaleCloudSync saleCloud;
  StoreCloud storeCloud;
  StateHolder<std::optional<StoreSession>> session;
  ReportDataHolders holders;
};

TEST(ReportDataHoldersTest, AnOfflineBillIsListedAtOnceAndCloudBillsFollowTheLoad) {
  HolderWorld w;
  w.signIn();
  w.putCloudReceipt(holderSale("cloud", DateTime::local(2026, 3, 1, 8, 0, 0)));
  // Collects the ids at each notice, so the test can compare what a listener hears with what
  // value() returns.
  std::vector<std::vector<std::string>> heard;
  Subscription watch =
      w.holders.periodReportSales().listen([&](const ReportSalesList& l) { heard.push_back(idsOf(l)); });
  w.world.settle(w.queue.enqueue(holderSale("offline", DateTime::local(2026, 3, 1, 9, 0, 0))));

  // No time has been advanced for the loads yet, so this list can come only from the queue. Once
  // they settle, the 08:00 cloud bill follows the 09:00 offline one: newest first.
  EXPECT_EQ(idsOf(w.holders.reportSales().value()), (std::vector<std::string>{"offline"}));
  EXPECT_EQ(heard.back(), (std::vector<std::string>{"offline"}));
  w.settleLoads();
  EXPECT_EQ(heard.back(), (std::vector<std::string>{"offline", "cloud"}));
  EXPECT_EQ(idsOf(w.holders.reportSales().value()), (std::vector<std::string>{"offline", "cloud"}));
  EXPECT_FALSE(w.holders.periodReportSalesState().value().message.has_value());
  EXPECT_TRUE(w.holders.periodReportSalesState().value().loadedAt.has_value());
}

TEST(ReportDataHoldersTest, APeriodChangeStartsAnewAndFebruaryHoldsTheBillOf2330UtcOn31January) {
  HolderWorld w;
  w.signIn();
  // 23:30 UTC on 31 January is 06:30 on 1 February at the shop's UTC+7, so this bill must be found
  // under February and not under January.
  w.putCloudReceipt(holderSale("late-jan", DateTime::utc(2026, 1, 31, 23, 30)));
  w.putCloudReceipt(holderSale("mid-jan", DateTime::utc(2026, 1, 15, 3)));
  MergedReportSales& period = w.holders.periodReportSales();
  Subscription watch = period.listen([](const ReportSalesList&) {});
  w.settleLoads();
  EXPECT_TRUE(period.value()->empty());  // March so far

  w.holders.reportPeriod().set(ReportPeriod::month({2026, 2, 1}));
  // The source's own list is a null pointer until its first load ends, while the merged list is
  // present and empty. The two are therefore checked differently.
  EXPECT_FALSE(w.holders.periodReportSalesState().value().sales);  // the new period's source starts empty
  w.settleLoads();
  EXPECT_EQ(idsOf(period.value()), (std::vector<std::string>{"late-jan"}));

  w.holders.reportPeriod().set(ReportPeriod::month({2026, 1, 1}));
  EXPECT_TRUE(period.value()->empty());  // the February list is gone at once
  w.settleLoads();
  EXPECT_EQ(idsOf(period.value()), (std::vector<std::string>{"mid-jan"}));
}

TEST(ReportDataHoldersTest, WithoutASessionListsAreEmptyAndNothingLoads) {
  HolderWorld w;
  // The bill really is in the queue, so the empty lists below come from the absent session and not
  // from a lack of bills.
  w.world.settle(w.queue.enqueue(holderSale("offline", DateTime::local(2026, 3, 1, 9, 0, 0))));
  EXPECT_TRUE(w.holders.reportSales().value()->empty());
  EXPECT_TRUE(w.holders.periodReportSales().value()->empty());
  ReportSalesSource& source = w.holders.reportSalesSource();
  EXPECT_EQ(source.shopId(), "");
  w.settleLoads();
  EXPECT_FALSE(source.value().loading);
  EXPECT_FALSE(source.value().loadedAt.has_value());
  Future<ReportSupplement> supplement = w.holders.reportSupplement();
  w.settleLoads();
  // Without a shop the supplement ends in an error instead of staying pending, so whoever waits
  // for it is released.
  EXPECT_THROW(supplement.get(), StateError);

  w.signIn();  // a new session builds a new source and the lists follow
  EXPECT_EQ(idsOf(w.holders.reportSales().value()), (std::vector<std::string>{"offline"}));
  // The holder is asked again because `source` above refers to the one built without a shop.
  EXPECT_EQ(w.holders.reportSalesSource().shopId(), kHolderShop);
}

TEST(ReportDataHoldersTest, DashboardRangesShareASourceWhileHeldAndCutLocalBillsToTheRange) {
  HolderWorld w;
  w.signIn();
  w.world.settle(w.queue.enqueue(holderSale("inside", DateTime::utc(2026, 3, 1, 3))));
  w.world.settle(w.queue.enqueue(holderSale("after", DateTime::utc(2026, 3, 2, 3))));
  // From 17:00 UTC on 28 February to 17:00 UTC on 1 March is the whole of 1 March at UTC+7. The
  // first bill falls at 10:00 that day, the second at 10:00 the day after.
  const DashboardRange range{DateTime::utc(2026, 2, 28, 17), DateTime::utc(2026, 3, 1, 17)};
  const std::shared_ptr<DashboardSales> first = w.holders.dashboardSales(range);
  const std::shared_ptr<DashboardSales> second = w.holders.dashboardSales(range);
  // The same range gives the same object while someone holds it, so two views of one range share a
  // source.
  EXPECT_EQ(first, second);
  EXPECT_EQ(idsOf(first->sales().value()), (std::vector<std::string>{"inside"}));
}

TEST(ReportDataHoldersTest, AHeldDashboardRangeFollowsTheSession) {
  HolderWorld w;
  w.signIn();
  w.world.settle(w.queue.enqueue(holderSale("inside", DateTime::utc(2026, 3, 1, 3))));
  // The pointer is taken once and kept through sign-out and sign-in, so the changes below must
  // reach the object already held.
  const std::shared_ptr<DashboardSales> held =
      w.holders.dashboardSales({DateTime::utc(2026, 2, 28, 17), DateTime::utc(2026, 3, 1, 17)});
  w.session.set(std::nullopt);
  EXPECT_TRUE(held->sales().value()->empty());
  w.signIn();
  EXPECT_EQ(idsOf(held->sales().value()), (std::vector<std::string>{"inside"}));
}

// A load the test answers by hand, counting the calls.
struct ScriptedReportLoad {
  int calls = 0;
  // Empty until the first call, so a test must see a call before it answers. A new promise is made
  // for each call because a promise can be answered once.
  std::optional<Promise<ReportSalesList>> pending;
  ReportSalesLoad load() {
    // The function keeps a pointer to this struct, so the script must outlive the source that
    // calls it.
    return [this](const std::string&) {
      ++calls;
      pending.emplace();
      return pending->future();
    };
  }
};

TEST(ReportSalesSourceTest, LoadsOnceAtATimeAndAFailureKeepsTheListAndItsTime) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 1, 10, 0, 0));
  ScriptedReportLoad script;
  ReportSalesSource source(kHolderShop, script.load(), loop, clock);
  EXPECT_FALSE(source.value().loading);  // the first refresh is the next turn's
  loop.runUntilIdle();
  ASSERT_EQ(script.calls, 1);
  EXPECT_TRUE(source.value().loading);
  // A refresh during a load comes back already done and does not wait for the running one; the
  // call count stays at one.
  EXPECT_TRUE(source.refresh().isDone());  // a second refresh while loading
  EXPECT_EQ(script.calls, 1);
  const ReportSalesList first = std::make_shared<const std::vector<SaleRow>>(
      std::vector<SaleRow>{std::make_shared<const Sale>(holderSale("a", clock.now()))});
  script.pending->setValue(first);
  loop.runUntilIdle();
  // Compares the pointers: the source hands on the very list the load delivered.
  EXPECT_EQ(source.value().sales, first);
  const std::optional<DateTime> loadedAt = source.value().loadedAt;
  ASSERT_TRUE(loadedAt.has_value());

  // refresh() calls the load before it returns, so `pending` is already the second promise when
  // the error is set on it below.
  Future<void> again = source.refresh();
  EXPECT_FALSE(source.value().message.has_value());
  script.pending->setError(StateError("คลาวด์ยังไม่พร้อม"));
  loop.runUntilIdle();
  EXPECT_TRUE(again.isDone());
  // A failed load is reported through the state's message and not through the future, so callers
  // need not catch anything.
  EXPECT_FALSE(again.hasError());
  EXPECT_EQ(source.value().sales, first);
  EXPECT_EQ(source.value().loadedAt, loadedAt);
  EXPECT_EQ(source.value().message, std::string(ReportSalesSource::kLoadFailedMessage));

  Future<void> late = source.refresh();
  EXPECT_FALSE(source.value().message.has_value());  // cleared as the load starts
  source.dispose();
  // The answer is an empty list, which would replace `first` if the disposed source still took it
  // in. The waiting future is completed all the same.
  script.pending->setValue(std::make_shared<const std::vector<SaleRow>>());
  loop.runUntilIdle();
  EXPECT_TRUE(late.isDone());
  EXPECT_EQ(source.value().sales, first);  // a load that ends after disposal changes nothing
}

}  // namespace
}  // namespace tamberlo
