/*
 * Measures how long it takes to purge one shop's rows from a preferences file that also holds a
 * second shop of the same size. Both shops are seeded before the timed loop, the database's log is
 * emptied into its file, and the file is then reopened for the run. The purge is posted to a timed
 * loop as a task, and the benchmark waits for its future while wall time, process CPU time and the
 * longest loop turn are recorded. One row of each shop is looked up at the end, so a purge that
 * deleted nothing, or too much, is reported as an error.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using PurgeMs = std::chrono::duration<double, std::milli>;

constexpr const char* kDeletedShop = "0812223333";
constexpr const char* kStayingShop = "0898887777";
// These counts are for one shop. Two are seeded, so the file holds 200,000 sale rows and 20,000
// member rows, half of which the purge must leave alone.
constexpr int kShopSales = 100000;
constexpr int kShopMembers = 10000;

// Google Benchmark appends "/iterations:1" to a name registered with Iterations(1). The suffix
// here has to follow that registration, or the targets below name a run that does not exist.
constexpr const char* kPurgeRun = "BM_PurgeShopBesideAnother/iterations:1";
TAMBERLO_BENCH_TARGET(.benchmark = kPurgeRun, .label = "purge of 100,000 sales and 10,000 members beside another shop",
                      .counter = "purge_ms", .target = 3000, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = kPurgeRun, .label = "CPU time of every thread during the purge",
                      .counter = "purge_cpu_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = kPurgeRun, .label = "longest loop turn of the purge", .counter = "longest_turn_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = kPurgeRun, .label = "its thread CPU time", .counter = "longest_turn_cpu_ms",
                      .unit = "ms");

// Seeding and the measured run both open the file through this function, so the two see the same
// path and the same list of row prefixes.
std::unique_ptr<SqlitePreferences> openPurgeBenchPreferences(const fs::path& folder, Logger& logger) {
  return std::make_unique<SqlitePreferences>(
      (folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
      std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix), std::string(pref_keys::kMemberRowPrefix)});
}

// One shop's sales and members as rows, the way its stores keep them.
void seedShop(Preferences& prefs, const std::string& shop) {
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(kShopSales + kShopMembers);
  for (int i = 0; i < kShopSales; ++i) {
    Sale sale = bench::benchSale(shop + "-s" + std::to_string(i), "2603010" + std::to_string(10000 + i));
    sale.storeId = shop;
    // The shop stands between the prefix and the index, which keeps equal indexes of two shops
    // apart. The closing check relies on this form when it looks up "_0" of each shop.
    rows.emplace_back(std::string(pref_keys::kSaleRowPrefix) + shop + "_" + std::to_string(i), sale.toJson().dump());
  }
  for (int i = 0; i < kShopMembers; ++i) {
    const nlohmann::ordered_json member = {{"id", "m_" + std::to_string(i)},
                                           {"storeId", shop},
                                           {"phone", "08" + std::to_string(10000000 + i)},
                                           {"name", "ลูกค้า " + std::to_string(i)},
                                           {"points", 24}};
    rows.emplace_back(std::string(pref_keys::kMemberRowPrefix) + shop + "_" + std::to_string(i), member.dump());
  }
  // All 110,000 rows go in with one call instead of one write per row.
  prefs.setStrings(rows);
  prefs.setString("tamberlo_shop_profile_v1_" + shop, "{}");
}

// The seeding's log is checkpointed on a worker; the purge is measured on a
// file at rest, as the program finds it at start: the log emptied into it.
void waitForSeedCheckpoint(const fs::path& folder) {
  const fs::path file = folder / "prefs.sqlite";
  const fs::path log = folder / "prefs.sqlite-wal";
  // SQLite can hand back a handle even when opening fails, so the close below runs on both paths.
  // Closing a null handle does nothing.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    // Starting from SQLITE_BUSY forces at least one checkpoint. The loop ends when a checkpoint
    // succeeded and the log is absent or has zero bytes, which is the state TRUNCATE leaves
    // behind.
    for (int rc = SQLITE_BUSY; rc != SQLITE_OK || (fs::exists(log) && fs::file_size(log) > 0);) {
      rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  sqlite3_close_v2(db);
}

// Seeding happens once, before the timed loop, and the purge consumes it. A second iteration would
// find the first shop already gone, hence the single iteration registered below.
void BM_PurgeShopBesideAnother(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_purge_bench_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  MemoryLogger logger;
  {
    // The inner block closes the seeding connection before the wait for the checkpoint begins.
    auto prefs = openPurgeBenchPreferences(folder, logger);
    seedShop(*prefs, kDeletedShop);
    seedShop(*prefs, kStayingShop);
  }
  waitForSeedCheckpoint(folder);
  double purgeMs = 0;
  for (auto _ : state) {
    bench::TimedLoop loop;
    // Markers are written on a worker, as in the program.
    FileAccountDeletionFenceStorage fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers,
                                                 secureRandomBytes, loop);
    FileAccountDeletionFenceStorage scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes,
                                                 loop);
    LocalShopCloudScope scope(scopeStorage);
    AccountDeletionLocalFence fence(fenceStorage, scope, loop);
    auto prefs = openPurgeBenchPreferences(folder, logger);
    // Both steps handed to the cleanup return a finished future, so they add no waiting of their
    // own to the purge.
    auto noStep = [](const std::set<std::string>&) { return Future<void>::done(); };
    AccountDeletionLocalCleanup cleanup(fence, *prefs, loop, noStep, noStep);
    // Drops the turns recorded during set-up, so the longest turn read later belongs to the purge.
    loop.takeLongestTurn();
    const double cpuStart = bench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    // Stays empty until the posted task has run, which is why the wait tests the optional before
    // it asks the future.
    std::optional<Future<void>> done;
    // The purge starts in a turn of the loop, as a panel's tap would.
    loop.post([&] { done = cleanup.purge("bench-owner", {kDeletedShop}); });
    loop.runUntil([&] { return done && done->isDone(); }, std::chrono::minutes(5));
    purgeMs = PurgeMs(std::chrono::steady_clock::now() - start).count();
    const double purgeCpuMs = bench::processCpuMs() - cpuStart;
    // SkipWithError marks the run as failed but does not leave the function, so the row check and
    // the counters below still execute.
    if (!done || !done->isDone() || done->hasError()) state.SkipWithError("the purge did not complete");
    if (prefs->containsKey(std::string(pref_keys::kSaleRowPrefix) + kDeletedShop + "_0") ||
        !prefs->containsKey(std::string(pref_keys::kSaleRowPrefix) + kStayingShop + "_0")) {
      state.SkipWithError("the purge removed the wrong rows");
    }
    const bench::LoopTurn longest = loop.takeLongestTurn();
    state.counters["purge_ms"] = purgeMs;
    state.counters["purge_cpu_ms"] = purgeCpuMs;
    state.counters["longest_turn_ms"] = longest.wallMs;
    state.counters["longest_turn_cpu_ms"] = longest.cpuMs;
    state.SetLabel(longest.task);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PurgeShopBesideAnother)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
