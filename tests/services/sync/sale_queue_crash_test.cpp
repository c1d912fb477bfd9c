#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "core/pref_keys.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

// Set in the environment of the child process.
constexpr const char* kChildVariable = "TAMBERLO_SALE_QUEUE_CRASH_CHILD";
constexpr int kRounds = 30;
// Sales in the array a migration round starts from: several transactions.
constexpr int kArraySales = 600;
// The step the child marks after each transaction of rows.
constexpr const char* kCommitLine = "#commit";

std::filesystem::path databaseIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }

std::unique_ptr<SqlitePreferences> openPreferences(const std::filesystem::path& folder, Logger& logger) {
  return std::make_unique<SqlitePreferences>(databaseIn(folder).string(), logger, std::chrono::seconds(5),
                                             std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
}

// Preferences that mark each transaction of rows as a step, so that the
// parent can kill the child in the middle of moving the array.
class ReportingPreferences : public SqlitePreferences {
 public:
  ReportingPreferences(const std::filesystem::path& folder, Logger& logger, testing::CrashChild& child)
      : SqlitePreferences(databaseIn(folder).string(), logger, std::chrono::seconds(5),
                          {std::string(pref_keys::kSaleRowPrefix)}),
        child_(child) {}
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    const bool stored = SqlitePreferences::setStrings(entries);
    child_.step(kCommitLine);
    return stored;
  }

 private:
  testing::CrashChild& child_;
};

// The child: a till that completes sales as fast as it can, on a real
// SQLite file, and marks every sale whose enqueue succeeded as a step
// before it goes on, until it dies at the step its parent named.
TEST(SaleQueueCrashChild, EnqueuesUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the crash test";
  const std::filesystem::path& folder = child->folder();
  const int round = child->round();
  MemoryLogger logger;
  ReportingPreferences prefs(folder, logger, *child);
  ManualScheduler loop;
  testing::SaleQueueWorld world(folder);
  auto queue = world.queue(prefs, loop, logger);
  auto hydrated = queue->hydrate("0812223333");
  loop.runUntil([&] { return hydrated.isDone(); });  // a long history decodes on workers
  ASSERT_TRUE(queue->isHydrated());
  for (int i = 0;; ++i) {
    const std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
    auto done = queue->enqueue(sampleSale(id));
    loop.runUntilIdle();
    ASSERT_TRUE(done.isDone() && !done.hasError()) << id;
    child->step(id);
    // Every few sales the debounced persist runs too, so kills land in
    // every phase.
    if (i % 3 == 2) loop.advance(MemorySaleQueue::kPersistDebounce);
  }
}

// What a fresh process finds: the hydrated rows, and the ids of the stored
// rows and of what is left of the array, with how often each appears.
struct Recovered {
  std::set<std::string> rows;
  std::map<std::string, int> storedCounts;
};

Recovered recover(const std::filesystem::path& folder) {
  MemoryLogger logger;
  auto prefs = openPreferences(folder, logger);
  ManualScheduler loop;
  testing::SaleQueueWorld world(folder);
  auto queue = world.queue(*prefs, loop, logger);
  auto hydrated = queue->hydrate("0812223333");
  loop.runUntil([&] { return hydrated.isDone(); });
  Recovered found;
  for (const auto& [key, sale] : queue->rows()) found.rows.insert(sale->id);
  for (const auto& key : queue->storedRows().keys()) {
    ++found.storedCounts[nlohmann::ordered_json::parse(*prefs->getString(key))["id"].get<std::string>()];
  }
  if (auto text = prefs->getString(pref_keys::kSaleQueue)) {
    for (const auto& element : nlohmann::ordered_json::parse(*text))
      ++found.storedCounts[element["id"].get<std::string>()];
  }
  return found;
}

// Runs one child until it dies at its `number`th step and adds the sales it
// acknowledged.
void killAt(const std::filesystem::path& folder, int round, size_t number, std::set<std::string>& acked) {
  const testing::CrashChildRun run{kChildVariable, "SaleQueueCrashChild.EnqueuesUntilKilled"};
  testing::CrashChildEnd end;
  ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, folder, round, {.number = number}));
  ASSERT_TRUE(end.killed) << "round " << round;
  acked.insert(end.steps.begin(), end.steps.end());
  acked.erase(kCommitLine);
}

void expectEveryAcknowledgedSaleOnce(const std::filesystem::path& folder, const std::set<std::string>& acked,
                                     int round) {
  const Recovered found = recover(folder);
  for (const auto& id : acked) ASSERT_TRUE(found.rows.contains(id)) << "round " << round << " lost " << id;
  for (const auto& [id, count] : found.storedCounts) ASSERT_EQ(count, 1) << "round " << round << " doubled " << id;
}

TEST(SaleQueueCrashTest, NoAcknowledgedSaleIsLostOrDoubledWhenTheProcessIsKilled) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  std::mt19937 random(20260301);
  std::set<std::string> acked;
  for (int round = 0; round < kRounds; ++round) {
    const size_t number = std::uniform_int_distribution<size_t>(1, 6)(random);
    ASSERT_NO_FATAL_FAILURE(killAt(temp.path(), round, number, acked));
    ASSERT_NO_FATAL_FAILURE(expectEveryAcknowledgedSaleOnce(temp.path(), acked, round));
  }
  EXPECT_GE(acked.size(), static_cast<size_t>(kRounds));
}

// A history still stored as one array, with a journal entry beside it, is
// moved into rows by the first start; kills land between its transactions
// and in the first sales after it.
TEST(SaleQueueCrashTest, NothingIsLostOrDoubledWhenTheMoveFromTheArrayIsKilled) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP();
  std::mt19937 random(20260302);
  for (int round = 0; round < 8; ++round) {
    TempFolder temp;
    std::set<std::string> acked;
    {
      MemoryLogger logger;
      auto prefs = openPreferences(temp.path(), logger);
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (int i = 0; i < kArraySales; ++i) {
        const Sale sale = sampleSale("old-" + std::to_string(i));
        list.push_back(sale.toJson());
        acked.insert(sale.id);
      }
      ASSERT_TRUE(prefs->setString(pref_keys::kSaleQueue, list.dump()));
      const Sale journalled = sampleSale("journalled");
      ASSERT_TRUE(prefs->setString(MemorySaleQueue::journalKey(journalled), journalled.toJson().dump()));
      acked.insert(journalled.id);
    }
    const size_t number = std::uniform_int_distribution<size_t>(1, 14)(random);
    ASSERT_NO_FATAL_FAILURE(killAt(temp.path(), round, number, acked));
    ASSERT_NO_FATAL_FAILURE(expectEveryAcknowledgedSaleOnce(temp.path(), acked, round));
  }
}

}  // namespace
}  // namespace tamberlo
