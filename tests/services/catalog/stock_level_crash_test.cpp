#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "tests/services/catalog/stock_till_device.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::StockTillDevice;

// Set in the environment of the child process.
constexpr const char* kStockChildVariable = "TAMBERLO_STOCK_LEVEL_CRASH_CHILD";
constexpr const char* kCrashRice = "p_rice";
constexpr double kCrashStartStock = 100000;
constexpr double kCrashQty = 2;
constexpr int kCrashRounds = 24;

void seedStock(const std::filesystem::path& folder) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, 0));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ProductPatchSet set;
  set.assign(kCrashRice, testing::stockedProduct(kCrashRice, kCrashStartStock).toJson());
  ASSERT_TRUE(device.preferences->setString(ShopProductPatchStore::keyOf(StockTillDevice::kShop), set.encode()));
}

// The child: a till that sells as fast as it can and marks every sale
// whose enqueue succeeded as a step; each sale's stock stage runs and
// commits on a worker while the next sale is taken, so the kill lands
// anywhere in it.
TEST(StockLevelCrashChild, SellsUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kStockChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the crash test";
  const std::filesystem::path& folder = child->folder();
  const int round = child->round();
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, round));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ASSERT_TRUE(device.start());
  for (int i = 0;; ++i) {
    const std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
    auto sold = device.sell(testing::stockSale(id, kCrashRice, kCrashQty));
    ASSERT_TRUE(testing::advanceUntilDone(loop, sold));
    ASSERT_FALSE(sold.hasError()) << id;
    child->step(id);
    // Past the stage's delay: its commit is on its way when the next sale comes.
    loop.advance(PostPayPipeline::kStockDelay);
    if (i % 3 == 2) loop.advance(MemorySaleQueue::kPersistDebounce);
  }
}

void killStockChildAt(const std::filesystem::path& folder, int round, size_t number, std::set<std::string>& acked) {
  const testing::CrashChildRun run{kStockChildVariable, "StockLevelCrashChild.SellsUntilKilled"};
  testing::CrashChildEnd end;
  ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, folder, round, {.number = number}));
  ASSERT_TRUE(end.killed) << "round " << round;
  acked.insert(end.steps.begin(), end.steps.end());
}

// A restart: every sale the history holds (each acknowledged one among
// them) is taken off exactly once, and no sale waits for its stock.
void expectEverySaleTakenOffOnce(const std::filesystem::path& folder, const std::set<std::string>& acked, int round) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 10, 0, round));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ASSERT_TRUE(device.start()) << "round " << round;
  std::set<std::string> sold;
  for (const auto& [key, sale] : device.queue.rows()) {
    sold.insert(sale->id);
    EXPECT_TRUE(sale->stockApplied) << "round " << round << ": " << sale->id;
  }
  for (const auto& id : acked) ASSERT_TRUE(sold.contains(id)) << "round " << round << " lost " << id;
  EXPECT_EQ(device.shown(kCrashRice), kCrashStartStock - kCrashQty * double(sold.size())) << "round " << round;
}

TEST(StockLevelCrashTest, EveryAcknowledgedSaleIsTakenOffOnceWhenTheStockStageIsKilled) {
  if (std::getenv(kStockChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  ASSERT_NO_FATAL_FAILURE(seedStock(temp.path()));
  std::mt19937 random(20261216);
  std::set<std::string> acked;
  for (int round = 0; round < kCrashRounds; ++round) {
    const size_t number = std::uniform_int_distribution<size_t>(1, 8)(random);
    ASSERT_NO_FATAL_FAILURE(killStockChildAt(temp.path(), round, number, acked));
    ASSERT_NO_FATAL_FAILURE(expectEverySaleTakenOffOnce(temp.path(), acked, round));
  }
  EXPECT_GE(acked.size(), static_cast<size_t>(kCrashRounds));
}

}  // namespace
}  // namespace tamberlo
