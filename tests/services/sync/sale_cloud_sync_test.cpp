/*
 * Exercises the upload of sales as receipts to a test cloud and their reading back, both as the
 * newest receipts and in full for reports. Faults are queued before the call they are meant for
 * and used up in order; the loop then moves time through retries and time-outs. An upload runs a
 * sale's stock step before writing its receipt and answers with the ids it knows were written, so
 * a short answer means that the rest are unconfirmed.
 */
#include "services/sync/sale_cloud_sync.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/write_operation.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::sampleSale;

constexpr const char* kCloudSyncShop = "0891234567";

std::string saleId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "s%04d", i);
  return id;
}

// Sales of the shop, each a minute younger than the one before.
std::vector<Sale> salesOf(int count, const std::string& storeId = kCloudSyncShop) {
  std::vector<Sale> sales;
  for (int i = 0; i < count; ++i) {
    Sale sale = sampleSale(saleId(i), storeId);
    // Index 129 is created at 10:09, so a higher index means a newer sale; the expectations on
    // newest-first reads rest on that.
    sale.createdAt = DateTime::local(2026, 3, 1, 8, 0, 0).add(std::chrono::minutes(i));
    sales.push_back(sale);
  }
  return sales;
}

std::vector<std::string> syncedIdsOf(const std::vector<Sale>& sales) {
  std::vector<std::string> ids;
  for (const auto& sale : sales) ids.push_back(sale.id);
  return ids;
}

std::vector<std::string> firstIds(const std::vector<Sale>& sales, size_t count) {
  std::vector<std::string> ids = syncedIdsOf(sales);
  // The count must not exceed the number of sales, or resize would pad the list with empty ids.
  ids.resize(count);
  return ids;
}

class SaleCloudSyncTest : public ::testing::Test {
 protected:
  template <class T>
  T run(Future<T> future) {
    return world_.settle(std::move(future)).get();
  }
  // For a report read whose full pages become sales on a worker.
  template <class T>
  T runWithWorkers(Future<T> future) {
    testing::advanceUntilDone(world_.loop, future);
    return future.get();
  }

  CollectionPath receipts(const std::string& shop = kCloudSyncShop) const {
    return CollectionPath("shopSales/" + shop + "/receipts");
  }
  size_t receiptCount(const std::string& shop = kCloudSyncShop) const {
    return world_.store.list(receipts(shop)).size();
  }
  std::optional<ordered_json> receipt(const std::string& id) const {
    const StoredDocument stored = world_.store.read(receipts().doc(id));
    if (!stored.exists) return std::nullopt;
    return cloudMapToJson(stored.data);
  }
  void putReceipt(const std::string& id, const ordered_json& data, bool merge = false) {
    world_.store.commit({WriteOperation::set(receipts().doc(id), cloudMapFromJson(data), {.merge = merge})});
  }
  EmbeddedFaults& faults() { return world_.till.client.faults(); }

  testing::CloudSyncWorld world_;
  std::vector<std::string> stockSynced_;
  std::function<void(const Sale&)> stockStep_ = [](const Sale&) {};
  // Declared after the members its callback uses, so it is destroyed before them. The callback
  // looks at stockStep_ on each call, which lets a test swap the step later, and records the id
  // first, so a sale whose step fails is listed too.
  SaleCloudSync sync_{world_.till.services(), [this](const Sale& sale) {
                        stockSynced_.push_back(sale.id);
                        try {
                          stockStep_(sale);
                        } catch (...) {
                          return Future<void>::error(std::current_exception());
                        }
                        return Future<void>::done();
                      }};
};

TEST_F(SaleCloudSyncTest, PendingSalesGoUpInBatchesOf400AndAllIdsComeBackInInputOrder) {
  faults().setDelay(1s);  // one second per commit shows each batch's size
  const std::vector<Sale> sales = salesOf(950);
  auto upload = sync_.pushManyIds(sales);

  std::vector<int64_t> writtenAfterEachSecond;
  for (int second = 0; second < 3; ++second) {
    world_.loop.advance(1s);
    // Batches go one after another: 400, 400 and 150. Sent together, they would show all 950
    // writes after the first second.
    writtenAfterEachSecond.push_back(world_.till.client.usage().writes);
  }
  EXPECT_EQ(writtenAfterEachSecond, (std::vector<int64_t>{400, 800, 950}));
  EXPECT_EQ(run(upload), syncedIdsOf(sales));
  EXPECT_EQ(receiptCount(), 950u);
  EXPECT_EQ(stockSynced_.size(), 950u);
}

TEST_F(SaleCloudSyncTest, ABatchRefusedAsInvalidFallsBackToTwentySingleWrites) {
  // Only the batch itself is refused; the single writes that follow meet no fault. They cover
  // s0000 to s0019, and the other 380 sales are not reported as written.
  faults().failNext(1, "invalid-argument", "bad batch");
  const std::vector<Sale> sales = salesOf(400);

  const std::vector<std::string> written = run(sync_.pushManyIds(sales));

  EXPECT_EQ(written, firstIds(sales, 20));
  EXPECT_EQ(receiptCount(), 20u);
  EXPECT_FALSE(receipt(saleId(20)).has_value());
}

TEST_F(SaleCloudSyncTest, AnUnavailableSecondBatchReturnsOnlyTheFirstBatchIds) {
  faults().completeLateNext(1, 0ms);  // the first batch goes through
  // One refusal for the second batch and one for its retry. No single writes follow this kind of
  // error: the store ends with 400 receipts, not 420.
  faults().failNext(2, "unavailable", "backend down");
  const std::vector<Sale> sales = salesOf(800);

  const std::vector<std::string> written = run(sync_.pushManyIds(sales));

  EXPECT_EQ(written, firstIds(sales, 400));
  EXPECT_EQ(receiptCount(), 400u);
}

TEST_F(SaleCloudSyncTest, ABatchStartedAt24_9SecondsIsCutAt25SecondsAndEndsTheCall) {
  // Three batches of 7.9 s, each just inside the 8 s batch time-out, end at 23.7 s, and the fourth
  // brings the time to 24.9 s. The fifth would need until 26.9 s, so the 25 s limit on the whole
  // call cuts it and only four batches, 1600 ids, are confirmed.
  faults().completeLateNext(3, 7900ms);
  faults().completeLateNext(1, 1200ms);
  faults().completeLateNext(1, 2000ms);  // the fifth batch, started at 24.9 s
  const std::vector<Sale> sales = salesOf(2400);
  auto upload = sync_.pushManyIds(sales);

  world_.loop.advance(24950ms);
  EXPECT_FALSE(upload.isDone());
  world_.loop.advance(50ms);
  ASSERT_TRUE(upload.isDone());
  EXPECT_EQ(upload.get(), firstIds(sales, 1600));
}

TEST_F(SaleCloudSyncTest, ALostReplyAndAnotherUploadLeaveOneReceiptPerSale) {
  const std::vector<Sale> sales = salesOf(3);
  faults().completeLateNext(1, 9s);  // past the 8 s batch time-out: the retry writes again

  EXPECT_EQ(run(sync_.pushManyIds(sales)), syncedIdsOf(sales));
  world_.loop.advance(2s);  // the late first attempt lands too
  EXPECT_EQ(run(sync_.pushManyIds(sales)), syncedIdsOf(sales));

  // The late write, the retry and the second upload land on the same three documents, because a
  // receipt is stored under its sale's id.
  EXPECT_EQ(receiptCount(), 3u);
}

TEST_F(SaleCloudSyncTest, TheReceiptIsSetMergedWithoutTheReturnFields) {
  // Fields already in the cloud. The sale below brings its own refund ids, which must not replace
  // these: cn_1 stays and local_only is not sent.
  putReceipt(saleId(0), {{"managedStockQuantities", {{"p_water", 2}}}, {"refundDocumentIds", {"cn_1"}}});
  // The same shop in its +66 spelling; the receipt gets the local form with a leading 0.
  Sale sale = salesOf(1, "+66891234567")[0];
  sale.refundDocumentIds = {"local_only"};
  sale.returnedQuantities = {{"line1", 1.0}};

  EXPECT_TRUE(run(sync_.push(sale)));

  const ordered_json stored = *receipt(saleId(0));
  EXPECT_EQ(stored["storeId"], kCloudSyncShop);
  EXPECT_EQ(stored["cloudSynced"], true);
  EXPECT_EQ(stored["updatedAt"], "2026-03-01T10:00:00.000");
  EXPECT_EQ(stored["refundDocumentIds"], ordered_json({"cn_1"}));
  EXPECT_EQ(stored["managedStockQuantities"], ordered_json({{"p_water", 2}}));
  EXPECT_FALSE(stored.contains("returnedQuantities"));
  EXPECT_EQ(Sale::fromJson(stored).total, sale.total);
}

TEST_F(SaleCloudSyncTest, AFencedShopOrAFailingStockStepFailsTheCallBeforeAnyReceipt) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::vector<std::string> stockSynced;
  };
  const std::vector<Case> cases = {
      {"a failing stock step",
       [this] {
         stockStep_ = [](const Sale& sale) {
           if (sale.id == saleId(1)) throw StateError("ข้อมูลสต็อกที่ใช้ร่วมกันไม่ถูกต้อง");
         };
       },
       {saleId(0), saleId(1)}},
      {"a fenced shop",
       [this] {
         // Puts back a step that succeeds, so that only the fence can make this call fail.
         stockStep_ = [](const Sale&) {};
         run(world_.till.fence.install({kCloudSyncShop}));
       },
       {}},
  };
  // The order of the cases matters: the fence stays up once installed, so it comes last, and the
  // check after the loop relies on it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stockSynced_.clear();
    c.arrange();
    auto upload = world_.settle(sync_.pushManyIds(salesOf(3)));
    ASSERT_TRUE(upload.hasError());
    // After the failure at s0001 the step is not called for s0002, and s0000, whose step went
    // through, gets no receipt either. Behind the fence no stock step runs at all.
    EXPECT_EQ(stockSynced_, c.stockSynced);
    EXPECT_EQ(receiptCount(), 0u);
  }
  EXPECT_THROW(run(sync_.pushManyIds(salesOf(1))), AccountDeletionException);
}

TEST_F(SaleCloudSyncTest, SalesThatMayNotGoUpAreLeftOutWithoutTouchingTheCloud) {
  Sale noShop = sampleSale("s_noshop", "");
  Sale noId = sampleSale("", kCloudSyncShop);
  const std::vector<Sale> refused = {sampleSale("d1", "0812345678"), sampleSale("d2", "store_demo")};
  EXPECT_TRUE(run(sync_.pushManyIds(refused)).empty());
  EXPECT_TRUE(stockSynced_.empty());
  EXPECT_EQ(world_.till.client.usage().writes, 0);

  // Sales that may not go up are dropped one by one and do not fail the call for the one that may.
  std::vector<Sale> mixed = {refused[0], noShop, noId, sampleSale("s_ok", kCloudSyncShop)};
  EXPECT_EQ(run(sync_.pushManyIds(mixed)), std::vector<std::string>{"s_ok"});
  EXPECT_EQ(stockSynced_, std::vector<std::string>{"s_ok"});
  EXPECT_EQ(receiptCount(), 1u);

  // Once the shop is installed this way, push answers false; it does not fail.
  run(world_.till.scope.installForNewAccount("0861112222"));
  EXPECT_FALSE(run(sync_.push(sampleSale("s_local", "0861112222"))));
}

TEST_F(SaleCloudSyncTest, PullReadsTheNewest120ReceiptsOfTheShopAndSkipsBadOnes) {
  run(sync_.pushManyIds(salesOf(130)));
  ordered_json withoutShop = sync_.payload(sampleSale("s_noshop", kCloudSyncShop), kCloudSyncShop);
  withoutShop.erase("storeId");
  withoutShop["createdAt"] = "2026-03-02T09:00:00.000";
  putReceipt("s_noshop", withoutShop);
  ordered_json countryCode = sync_.payload(sampleSale("s_66", kCloudSyncShop), kCloudSyncShop);
  countryCode["storeId"] = "66891234567";
  countryCode["createdAt"] = "2026-03-02T08:00:00.000";
  putReceipt("s_66", countryCode);
  // Lies under this shop's path but names another shop, so the read drops it.
  ordered_json foreign = countryCode;
  foreign["storeId"] = "0899999999";
  foreign["id"] = "s_foreign";
  foreign["createdAt"] = "2026-03-02T07:00:00.000";
  putReceipt("s_foreign", foreign);
  putReceipt("s_bad", {{"createdAt", "2026-03-02T06:00:00.000"}, {"total", "not a number"}});

  const std::vector<Sale> pulled = run(sync_.pull(kCloudSyncShop));

  // The limit counts documents before any are skipped, and the gaps are not filled. The four
  // planted receipts are the newest, which leaves 116 places: s0129 down to s0014.
  ASSERT_EQ(pulled.size(), 118u);  // 120 documents less the foreign and the bad one
  EXPECT_EQ(pulled[0].id, "s_noshop");
  EXPECT_EQ(pulled[0].storeId, kCloudSyncShop);
  EXPECT_EQ(pulled[1].id, "s_66");
  EXPECT_EQ(pulled[2].id, saleId(129));
  EXPECT_EQ(pulled.back().id, saleId(14));
  EXPECT_TRUE(world_.logger.contains("sale cloud parse skip s_bad: "));

  EXPECT_TRUE(run(sync_.pull("0812345678")).empty());
  EXPECT_THROW(run(sync_.pull("")), StateError);
}

TEST_F(SaleCloudSyncTest, PullRethrowsAReadThatFailsAfterItsRetry) {
  // Both the read and its retry fail. The caller gets the error, since an empty list would look
  // like a shop without sales.
  faults().failNext(2, "unavailable");
  EXPECT_THROW(run(sync_.pull(kCloudSyncShop)), CloudException);
  EXPECT_TRUE(world_.logger.contains("sale cloud pull failed: "));
}

TEST_F(SaleCloudSyncTest, ReportReadWidensTheWindowByADayOnEachSide) {
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"before", "2026-02-27T23:00:00.000"},
      {"feb28", "2026-02-28T08:00:00.000"},
      {"dec31", "2026-12-31T23:00:00.000"},
      {"jan1", "2027-01-01T01:00:00.000"},
  };
  for (const auto& [id, createdAt] : stored) {
    ordered_json doc = sync_.payload(sampleSale(id, kCloudSyncShop), kCloudSyncShop);
    doc["createdAt"] = createdAt;
    putReceipt(id, doc);
  }
  // Whole days count, not hours: by the clock times as written, feb28 is kept although it lies 28
  // h before the start, and jan1 is left out although it is only 20 h after the end.
  const std::vector<Sale> read =
      run(sync_.pullAllForReports(kCloudSyncShop, DateTime::utc(2026, 3, 1, 12), DateTime::utc(2026, 12, 31, 5)));
  EXPECT_EQ(syncedIdsOf(read), (std::vector<std::string>{"dec31", "feb28"}));
}

TEST_F(SaleCloudSyncTest, ReportReadPagesByFiveHundredAndFailsOnOneUnreadableReceipt) {
  run(sync_.pushManyIds(salesOf(1000)));
  const int64_t readsBefore = world_.till.client.usage().reads;
  const std::vector<Sale> all = runWithWorkers(sync_.pullAllForReports(kCloudSyncShop));
  EXPECT_EQ(all.size(), 1000u);
  // A full second page cannot show that it is the last, so a third query is made; it finds nothing
  // but still counts as one read, 1000 + 1.
  EXPECT_EQ(world_.till.client.usage().reads - readsBefore, 1001);  // the third page is empty

  // At 07:00 this is the oldest receipt, an hour before the first sale, so a report meets it only
  // after 1000 good ones and must still fail as a whole. Its age also keeps it out of the newest
  // 120 that pull reads at the end.
  putReceipt("s_bad", {{"createdAt", "2026-03-01T07:00:00.000"}, {"total", "not a number"}});
  try {
    runWithWorkers(sync_.pullAllForReports(kCloudSyncShop));
    FAIL() << "a report was built from a partial read";
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()), "มีใบเสร็จอ่านไม่ได้ กรุณาตรวจข้อมูลก่อนสรุปรายงาน");
  }
  EXPECT_EQ(run(sync_.pull(kCloudSyncShop)).size(), 120u);
}

// The first page's first read answers past its time limit: the retry reads
// the page again while the late answer lands, and both answers are shared
// by their readers, never taken from one another.
TEST_F(SaleCloudSyncTest, AReportPageReadAgainAfterALateAnswerKeepsEverySale) {
  const std::vector<Sale> sales = salesOf(700);
  run(sync_.pushManyIds(sales));
  // Set after the upload, so that it hits the report's first page and not a commit. The 700 sales
  // make one full page and one of 200.
  faults().completeLateNext(1, 13s);

  const std::vector<Sale> read = runWithWorkers(sync_.pullAllForReports(kCloudSyncShop));

  std::vector<std::string> newestFirst = syncedIdsOf(sales);
  std::reverse(newestFirst.begin(), newestFirst.end());
  EXPECT_EQ(syncedIdsOf(read), newestFirst);
  EXPECT_TRUE(world_.logger.contains("cloud retry 1/3"));
}

}  // namespace
}  // namespace tamberlo
