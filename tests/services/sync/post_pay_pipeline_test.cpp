/*
 * Checks what follows a paid sale: stock leaves the ledger, the sale is uploaded and its receipt
 * is printed, each as a scheduled stage with retries. A test stores a sale in the world, passes it
 * to runStaged and moves the loop's time forward by hand, while the ledger, the printer and the
 * fixture's callbacks record what the stages did. The sale has to be stored first, because the
 * stages look the bill up when they run and keep their done flags on it.
 */
#include "services/sync/post_pay_pipeline.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "tests/services/sync/till_jobs_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordingTillScheduler;
using testing::sampleSale;
using Scheduled = RecordingTillScheduler::Scheduled;

// A printer whose first prints fail as the test says.
class ScriptedReceiptPrinter : public ReceiptPrinter {
 public:
  // Records the sale before deciding on failure, so printed counts tries, not slips that came out:
  // with failures = 3, four calls leave four entries and only the fourth succeeds.
  Future<void> printSale(const Sale& sale, const ReceiptPrintOptions&) override {
    printed.push_back(sale);
    if (failures > 0) {
      --failures;
      return Future<void>::failed(std::runtime_error("paper out"));
    }
    return Future<void>::done();
  }
  int failures = 0;
  std::vector<Sale> printed;
};

class PostPayPipelineTest : public ::testing::Test {
 protected:
  // Tests use the result as a temporary that is gone before its delayed stages run, so those
  // stages must not need the pipeline object, and nothing can be remembered in it between two
  // runs.
  PostPayPipeline pipeline() {
    return PostPayPipeline(world.scheduler, *world.queue, ledger, levels, printer, world.queues.scope,
                           {.stockChanged = [this](const StockLedger::ChangedIds& ids) { stockChanges.push_back(ids); },
                            .upload =
                                [this](const Sale& sale) {
                                  uploads.push_back(sale);
                                  return uploadFails ? Future<void>::failed(std::runtime_error("offline"))
                                                     : Future<void>::done();
                                },
                            .printFailed =
                                [this](const Sale& sale, std::exception_ptr error) {
                                  printFailures.push_back(sale.receiptNo + ": " + errorText(error));
                                }});
  }

  // Declared first because levels is built from its members, and members are initialised in
  // declaration order.
  testing::TillJobsWorld world;
  StockLedger ledger;
  StockLevelStore levels{world.prefs, world.loop, world.queues.clock};
  ScriptedReceiptPrinter printer;
  bool uploadFails = false;
  std::vector<Sale> uploads;
  std::vector<StockLedger::ChangedIds> stockChanges;
  std::vector<std::string> printFailures;
};

TEST_F(PostPayPipelineTest, SchedulesTheFourStagesInOrderWithTheirQueuesDelaysAndRetries) {
  pipeline().runStaged(world.store(sampleSale("s1", world.kShop)));
  // No time has passed yet, so this is the plan alone. Print is scheduled last although its delay
  // is zero. The upload and the print share the 1s retry setting, and both show waits of 2, 3 and
  // 4 s in the retry tests below.
  EXPECT_EQ(world.scheduler.scheduled, (std::vector<Scheduled>{
                                           {"postpay.stock", false, 50ms, 400ms, false},
                                           {"postpay.cloud", false, 200ms, 1s, false},
                                           {"postpay.tts", false, 300ms, 400ms, false},
                                           {"postpay.print", true, 0ms, 1s, false},
                                       }));
}

TEST_F(PostPayPipelineTest, EachStageActsOnceAndMarksTheBill) {
  const Sale sale = world.store(sampleSale("s1", world.kShop));
  pipeline().runStaged(sale);

  // 40 ms is short of the stock delay of 50 ms. The next step makes 150 ms, past stock but short
  // of the upload's 200 ms, and the last makes 1150 ms, past every delay.
  world.loop.advance(40ms);
  EXPECT_EQ(printer.printed.size(), 1u) << "the receipt prints at once";
  EXPECT_EQ(ledger.of("p_water"), 0) << "stock waits for its delay";
  world.loop.advance(110ms);
  EXPECT_EQ(ledger.of("p_water"), -2);
  EXPECT_EQ(stockChanges, (std::vector<StockLedger::ChangedIds>{{"p_water"}}));
  EXPECT_TRUE(uploads.empty()) << "the upload waits for its delay";
  world.loop.advance(1s);
  ASSERT_EQ(uploads.size(), 1u);
  const Sale marked = world.current(sale);
  EXPECT_TRUE(marked.stockApplied);
  EXPECT_TRUE(marked.cloudSynced);
  EXPECT_TRUE(marked.receiptPrinted);

  // A second run of the stages (a retry, a wake) finds every flag set.
  pipeline().runStaged(sale);
  // The run above got the old copy, taken before the flags were set, so its stages can only have
  // stopped on the flags of the stored bill.
  world.loop.advance(5s);
  EXPECT_EQ(ledger.of("p_water"), -2);
  EXPECT_EQ(stockChanges.size(), 1u);
  EXPECT_EQ(uploads.size(), 1u);
  EXPECT_EQ(printer.printed.size(), 1u);
  EXPECT_TRUE(world.gaveUp.empty());
}

TEST_F(PostPayPipelineTest, DemoShopHasNoCloudStageAndADeviceOnlyShopUploadsNothing) {
  const std::string deviceOnly = "0861112222";
  world.settle(world.queues.scope.installForNewAccount(deviceOnly)).get();
  for (const std::string& shop : {std::string(DemoShop::kShopCode), deviceOnly}) {
    world.scheduler.scheduled.clear();
    const Sale sale = world.store(sampleSale("s_" + shop, shop));
    pipeline().runStaged(sale);
    world.loop.advance(3s);
    const auto labels = world.scheduler.labels();
    const bool cloudStage = std::find(labels.begin(), labels.end(), "postpay.cloud") != labels.end();
    EXPECT_EQ(cloudStage, shop == deviceOnly) << shop;
    EXPECT_TRUE(world.current(sale).stockApplied) << shop;
    // The device-only shop does get a cloud stage, but that stage ends without an upload and
    // leaves the flag off.
    EXPECT_FALSE(world.current(sale).cloudSynced) << shop;
  }
  EXPECT_TRUE(uploads.empty());
  EXPECT_TRUE(world.gaveUp.empty());
}

TEST_F(PostPayPipelineTest, ABillVoidedBeforeItsUploadGoesUpVoided) {
  const Sale sale = world.store(sampleSale("s1", world.kShop));
  pipeline().runStaged(sale);
  // Voided before the loop moves on to the upload's 200 ms. The upload stage then reads the stored
  // bill again; the copy given to runStaged is still active.
  world.settle(world.queue->voidSale(sale.id, sale.storeId, "ลูกค้ายกเลิก")).get();
  world.loop.advance(1s);

  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].status, SaleStatus::voided);
  EXPECT_EQ(world.current(sale).status, SaleStatus::voided);
  EXPECT_TRUE(world.current(sale).cloudSynced);
  EXPECT_EQ(printer.printed[0].status, SaleStatus::active) << "the slip is the sale as completed";
}

TEST_F(PostPayPipelineTest, AFailingUploadIsTriedFiveTimesThenReportedAndTheBillStaysUnsynced) {
  uploadFails = true;
  const Sale sale = world.store(sampleSale("s1", world.kShop));
  pipeline().runStaged(sale);
  // Tries fall at 0.2, 2.2, 5.2 and 9.2 s, four within the first ten seconds; the fifth comes in
  // the next ten and is the last.
  world.loop.advance(10s);
  EXPECT_EQ(uploads.size(), 4u) << "retries after 2, 3 and 4 s so far";
  world.loop.advance(10s);
  EXPECT_EQ(uploads.size(), 5u);
  EXPECT_EQ(world.gaveUp, (std::vector<std::string>{"postpay.cloud"}));
  EXPECT_FALSE(world.current(sale).cloudSynced);
}

TEST_F(PostPayPipelineTest, APrintIsTriedAtMostFourTimesAndOnlyTheLastFailureIsTold) {
  struct Case {
    int failures;
    bool printed;
    size_t told;
  };
  // Three failures leave the fourth try to succeed, so nothing is told; four use up every try and
  // are told once.
  for (const Case c : {Case{3, true, 0}, Case{4, false, 1}}) {
    SCOPED_TRACE(c.failures);
    printer = {};
    printer.failures = c.failures;
    printFailures.clear();
    // Each case needs its own id: a bill the first case marked as printed would not print again.
    Sale sale = sampleSale("s" + std::to_string(c.failures), world.kShop);
    sale.receiptNo = "260301010007";
    world.store(sale);
    pipeline().runStaged(sale);
    // Tries come at 0, 2, 5 and 9 s, so 8.9 s and then 9.1 s look just before and just after the
    // fourth.
    world.loop.advance(8900ms);
    EXPECT_EQ(printer.printed.size(), 3u) << "tries at once, then after 2 and 3 s";
    world.loop.advance(200ms);
    EXPECT_EQ(printer.printed.size(), 4u) << "the fourth after 4 s more";
    world.loop.advance(30s);
    EXPECT_EQ(printer.printed.size(), 4u);
    EXPECT_EQ(world.current(sale).receiptPrinted, c.printed);
    EXPECT_EQ(printFailures.size(), c.told);
    if (c.told) EXPECT_EQ(printFailures[0], "260301010007: paper out");
  }
  EXPECT_TRUE(world.gaveUp.empty()) << "a print never reaches the scheduler's error callback";
}

TEST_F(PostPayPipelineTest, AStageFindingNoBillDoesNothing) {
  const Sale sale = sampleSale("never_stored", world.kShop);
  pipeline().runStaged(sale);
  world.loop.advance(5s);
  EXPECT_EQ(ledger.of("p_water"), 0);
  EXPECT_TRUE(uploads.empty());
  EXPECT_TRUE(printer.printed.empty());
}

}  // namespace
}  // namespace tamberlo
