// Voids and bill edits killed at random points: after each restart every
// bill's stock is off exactly as its stored row says, once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "services/sync/bill_stock_change.hpp"
#include "tests/services/catalog/stock_till_device.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::StockTillDevice;

// Set in the environment of the child process.
constexpr const char* kBillStockChildVariable = "TAMBERLO_BILL_STOCK_CRASH_CHILD";
constexpr const char* kBillRice = "p_rice";
constexpr double kBillStartStock = 100000;
constexpr double kBillSoldQty = 2;
constexpr double kBillEditedQty = 3;
constexpr int kBillCrashRounds = 24;

constexpr const char* kBillCommitLine = "#commit";

// Preferences that mark each write as a step once it is durable, so that
// kills land between one write and the next: between a void's or an edit's
// write and any other.
class CommitReportingPreferences : public SqlitePreferences {
 public:
  CommitReportingPreferences(const std::filesystem::path& folder, Logger& logger, testing::CrashChild& child)
      : SqlitePreferences(StockTillDevice::databaseIn(folder).string(), logger, std::chrono::seconds(5),
                          {std::string(pref_keys::kSaleRowPrefix)}),
        child_(child) {}
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    const bool stored = SqlitePreferences::setStrings(entries);
    child_.step(kBillCommitLine);
    return stored;
  }
  Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string> removals) override {
    return SqlitePreferences::commitStrings(scheduler, std::move(entries), std::move(removals))
        .then([this](bool stored) {
          child_.step(kBillCommitLine);
          return stored;
        });
  }

 private:
  testing::CrashChild& child_;
};

void seedBillStock(const std::filesystem::path& folder) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, 0));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ProductPatchSet set;
  set.assign(kBillRice, testing::stockedProduct(kBillRice, kBillStartStock).toJson());
  ASSERT_TRUE(device.preferences->setString(ShopProductPatchStore::keyOf(StockTillDevice::kShop), set.encode()));
}

void voidInChild(StockTillDevice& device, const std::string& id, testing::CrashChild& child) {
  Future<BillStockChange> voided =
      voidBillWithStock(device.queue, device.ledger, device.levels, id, StockTillDevice::kShop, "ลูกค้ายกเลิก");
  ASSERT_TRUE(testing::advanceUntilDone(device.loop, voided));
  ASSERT_FALSE(voided.hasError()) << id;
  ASSERT_TRUE(voided.get().stockMoved) << id;
  device.writeBack(voided.get().changed);
  child.step("v:" + id);
}

void editInChild(StockTillDevice& device, const std::string& id, testing::CrashChild& child) {
  Sale edited = *device.queue.get(id, StockTillDevice::kShop);
  edited.lines[0].qty = kBillEditedQty;
  edited.cloudSynced = false;
  Future<BillStockChange> saved = editBillWithStock(device.queue, device.ledger, device.levels, edited);
  ASSERT_TRUE(testing::advanceUntilDone(device.loop, saved));
  ASSERT_FALSE(saved.hasError()) << id;
  ASSERT_TRUE(saved.get().stockMoved) << id;
  device.writeBack(saved.get().changed);
  child.step("d:" + id);
}

// The child: a till that sells bill after bill and voids or edits most of
// them as soon as the stock stage has marked them, while that stage's commit
// may still be running on a worker; some are voided a few bills later. It
// marks each sale stored ("s:"), each void ("v:") and each edit ("d:") as a
// step once it answered.
TEST(BillStockCrashChild, VoidsAndEditsUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kBillStockChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the bill stock crash test";
  const int round = child->round();
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, round));
  EmbeddedCloudStore cloud(loop);
  MemoryLogger fileLogger;
  StockTillDevice device(child->folder(), loop, cloud, clock,
                         std::make_unique<CommitReportingPreferences>(child->folder(), fileLogger, *child));
  ASSERT_TRUE(device.start());
  auto idOf = [round](int i) { return "r" + std::to_string(round) + "-" + std::to_string(i); };
  for (int i = 0;; ++i) {
    const std::string id = idOf(i);
    auto sold = device.sell(testing::stockSale(id, kBillRice, kBillSoldQty));
    ASSERT_TRUE(testing::advanceUntilDone(loop, sold));
    ASSERT_FALSE(sold.hasError()) << id;
    child->step("s:" + id);
    ASSERT_TRUE(testing::advanceUntil(loop, [&] {
      const SaleRow row = device.queue.get(id, StockTillDevice::kShop);
      return row && row->stockApplied;
    }));
    if (i % 3 == 0) ASSERT_NO_FATAL_FAILURE(voidInChild(device, id, *child));
    if (i % 3 == 1) ASSERT_NO_FATAL_FAILURE(editInChild(device, id, *child));
    // A bill kept a while, its row long stored, voided three bills later.
    if (i % 6 == 5) ASSERT_NO_FATAL_FAILURE(voidInChild(device, idOf(i - 3), *child));
  }
}

// A restart: every stored bill that is active is taken off once with the
// lines it holds, a voided one not at all, and every answered step is there.
void expectEveryBillsStockOnce(const std::filesystem::path& folder, const std::set<std::string>& acked, int round) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 10, 0, round));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ASSERT_TRUE(device.start()) << "round " << round;
  double expected = kBillStartStock;
  for (const auto& [key, bill] : device.queue.rows()) {
    if (bill->status == SaleStatus::voided) continue;
    EXPECT_TRUE(bill->stockApplied) << "round " << round << ": " << bill->id;
    for (const CartLine& line : bill->lines) expected -= line.qty;
  }
  for (const std::string& line : acked) {
    const std::string id = line.substr(2);
    const SaleRow bill = device.queue.get(id, StockTillDevice::kShop);
    ASSERT_TRUE(bill) << "round " << round << " lost " << id;
    if (line.starts_with("v:")) EXPECT_EQ(bill->status, SaleStatus::voided) << "round " << round << ": " << id;
    if (line.starts_with("d:")) EXPECT_EQ(bill->lines[0].qty, kBillEditedQty) << "round " << round << ": " << id;
  }
  EXPECT_EQ(device.shown(kBillRice), expected) << "round " << round;
}

TEST(BillStockCrashTest, AVoidOrAnEditKilledAnywhereMovesTheStoredStockOnce) {
  if (std::getenv(kBillStockChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  ASSERT_NO_FATAL_FAILURE(seedBillStock(temp.path()));
  std::mt19937 random(20261217);
  std::set<std::string> acked;
  for (int round = 0; round < kBillCrashRounds; ++round) {
    const size_t number = std::uniform_int_distribution<size_t>(1, 40)(random);
    const testing::CrashChildRun run{kBillStockChildVariable, "BillStockCrashChild.VoidsAndEditsUntilKilled"};
    testing::CrashChildEnd end;
    ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, temp.path(), round, {.number = number}));
    ASSERT_TRUE(end.killed) << "round " << round;
    acked.insert(end.steps.begin(), end.steps.end());
    acked.erase(kBillCommitLine);
    ASSERT_NO_FATAL_FAILURE(expectEveryBillsStockOnce(temp.path(), acked, round));
  }
  EXPECT_GE(acked.size(), static_cast<size_t>(kBillCrashRounds));
}

}  // namespace
}  // namespace tamberlo
