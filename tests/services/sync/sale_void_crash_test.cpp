#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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

constexpr const char* kVoidChildVariable = "TAMBERLO_SALE_VOID_CRASH_CHILD";
constexpr const char* kVoidCommitLine = "#commit";
constexpr const char* kVoidShop = "0812223333";

std::string voidReasonFor(const std::string& id) { return "เหตุ " + id; }

std::filesystem::path voidDatabaseIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }

// Preferences that report each transaction down the pipe, so that kills
// land before, inside and after the void's write.
class VoidReportingPreferences : public SqlitePreferences {
 public:
  VoidReportingPreferences(const std::filesystem::path& folder, Logger& logger, int fd)
      : SqlitePreferences(voidDatabaseIn(folder).string(), logger, std::chrono::seconds(5),
                          {std::string(pref_keys::kSaleRowPrefix)}),
        fd_(fd) {}
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    const bool stored = SqlitePreferences::setStrings(entries);
    testing::acknowledgeToParent(fd_, kVoidCommitLine);
    return stored;
  }

 private:
  int fd_;
};

// The child: completes a bill, then voids it, over and over, and reports
// each bill once stored ("e:" id) and each void once it answered ("v:" id).
TEST(SaleVoidCrashChild, VoidsUntilKilled) {
  const auto setting = testing::crashChildSetting(kVoidChildVariable);
  if (!setting) GTEST_SKIP() << "runs only as the child of the void crash test";
  MemoryLogger logger;
  VoidReportingPreferences prefs(setting->folder, logger, setting->fd);
  ManualScheduler loop;
  testing::SaleQueueWorld world(setting->folder);
  auto queue = world.queue(prefs, loop, logger);
  auto hydrated = queue->hydrate(kVoidShop);
  loop.runUntil([&] { return hydrated.isDone(); });
  for (int i = 0;; ++i) {
    const std::string id = "r" + std::to_string(setting->round) + "-" + std::to_string(i);
    auto stored = queue->enqueue(sampleSale(id, kVoidShop));
    loop.runUntilIdle();
    ASSERT_TRUE(stored.isDone() && !stored.hasError()) << id;
    testing::acknowledgeToParent(setting->fd, "e:" + id);
    auto voided = queue->voidSale(id, kVoidShop, voidReasonFor(id));
    loop.runUntil([&] { return voided.isDone(); });
    ASSERT_FALSE(voided.hasError()) << id;
    testing::acknowledgeToParent(setting->fd, "v:" + id);
  }
}

TEST(SaleVoidCrashTest, AnAnsweredVoidIsNeverFoundActiveAfterAKill) {
  if (std::getenv(kVoidChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  std::mt19937 random(20260305);
  std::set<std::string> acked;
  for (int round = 0; round < 24; ++round) {
    const size_t wanted = std::uniform_int_distribution<size_t>(1, 9)(random);
    const testing::CrashChildRun run{kVoidChildVariable, "SaleVoidCrashChild.VoidsUntilKilled"};
    ASSERT_NO_FATAL_FAILURE(testing::killCrashChildAfter(run, temp.path(), round, wanted, acked));
    acked.erase(kVoidCommitLine);

    MemoryLogger logger;
    SqlitePreferences prefs(voidDatabaseIn(temp.path()).string(), logger, std::chrono::seconds(5),
                            {std::string(pref_keys::kSaleRowPrefix)});
    ManualScheduler loop;
    testing::SaleQueueWorld world(temp.path());
    auto queue = world.queue(prefs, loop, logger);
    auto hydrated = queue->hydrate(kVoidShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    std::map<std::string, int> stored;
    for (const auto& key : queue->storedRows().keys()) {
      ++stored[nlohmann::ordered_json::parse(*prefs.getString(key))["id"].get<std::string>()];
    }
    for (const std::string& line : acked) {
      const std::string id = line.substr(2);
      const SaleRow bill = queue->get(id, kVoidShop);
      ASSERT_TRUE(bill) << "round " << round << " lost " << id;
      if (line.starts_with("v:")) {
        ASSERT_EQ(bill->status, SaleStatus::voided) << "round " << round << " brought back " << id;
      }
    }
    for (const auto& [key, bill] : queue->rows()) {
      if (bill->status == SaleStatus::voided) ASSERT_EQ(bill->cancelReason, voidReasonFor(bill->id));
    }
    for (const auto& [id, count] : stored) ASSERT_EQ(count, 1) << "round " << round << " doubled " << id;
  }
  EXPECT_GE(acked.size(), 24u);
}

}  // namespace
}  // namespace tamberlo
