#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_sale.hpp"
#include "core/pref_keys.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_file_check.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/sync/sale_row_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

std::unique_ptr<SqlitePreferences> openYearFile(const fs::path& file, Logger& logger) {
  return std::make_unique<SqlitePreferences>(file.string(), logger, std::chrono::seconds(5),
                                             std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
}

// A year at a busy shop: `stored` sales in rows, written in large commits.
void storeYear(const fs::path& file, int stored) {
  MemoryLogger logger;
  auto prefs = openYearFile(file, logger);
  std::vector<std::pair<std::string, std::string>> batch;
  for (int i = 0; i < stored; ++i) {
    const Sale sale = bench::benchSale("old-" + std::to_string(i), "2603010" + std::to_string(i));
    batch.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
    if (batch.size() == 1000 || i + 1 == stored) {
      prefs->setStrings(batch);
      batch.clear();
    }
  }
}

// Opening the shop's preferences after a crash checks the whole file (every
// page read once) and tries one write before the program goes on: the start
// waits this long on a year of sales. After a clean end it reads no page
// but those of the values it keeps.
void openYearFileTimed(benchmark::State& state, bool afterCrash) {
  const int stored = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_preferences_open_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "preferences.sqlite";
  storeYear(file, stored);
  double openMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (afterCrash) clearSqliteCleanEnd(file.string());
    state.ResumeTiming();
    MemoryLogger logger;
    const auto start = std::chrono::steady_clock::now();
    auto prefs = openYearFile(file, logger);
    openMs = Ms(std::chrono::steady_clock::now() - start).count();
    if (!prefs->isOpen()) {
      const std::string why = prefs->openFailure() ? prefs->openFailure()->detail : "unknown";
      state.SkipWithError(("the file did not open: " + why).c_str());
    }
  }
  std::printf("preferences of %d sales (%.0f MB): open %s %.0f ms\n", stored,
              static_cast<double>(fs::file_size(file)) / 1e6,
              afterCrash ? "after a crash, with its whole-file check" : "after a clean end", openMs);
  state.counters["open_ms"] = openMs;
  fs::remove_all(folder);
}

void BM_PreferencesOpenAfterCrash(benchmark::State& state) { openYearFileTimed(state, true); }
BENCHMARK(BM_PreferencesOpenAfterCrash)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PreferencesOpenAfterCleanEnd(benchmark::State& state) { openYearFileTimed(state, false); }
BENCHMARK(BM_PreferencesOpenAfterCleanEnd)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Lets the checkpoints the last run left on workers finish, as a new start
// finds the file: nothing moves it while it is checked.
void settleYearFile(const fs::path& file) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// After a crash the start checks the file ahead on a worker, while its
// window turns; the open on the loop then takes the verdict and reads no
// page twice.
void BM_PreferencesOpenAfterCheckAhead(benchmark::State& state) {
  const int stored = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_preferences_ahead_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "preferences.sqlite";
  storeYear(file, stored);
  double checkMs = 0;
  double openMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    settleYearFile(file);
    clearSqliteCleanEnd(file.string());
    state.ResumeTiming();
    MemoryLogger logger;
    const auto start = std::chrono::steady_clock::now();
    checkSqliteFileAhead(file.string());
    const auto checked = std::chrono::steady_clock::now();
    auto prefs = openYearFile(file, logger);
    openMs = Ms(std::chrono::steady_clock::now() - checked).count();
    checkMs = Ms(checked - start).count();
    if (!prefs->isOpen()) state.SkipWithError("the file did not open");
  }
  std::printf("preferences of %d sales: check ahead (worker) %.0f ms, then open on the loop %.0f ms\n", stored, checkMs,
              openMs);
  state.counters["check_ahead_ms"] = checkMs;
  state.counters["open_ms"] = openMs;
  fs::remove_all(folder);
}
BENCHMARK(BM_PreferencesOpenAfterCheckAhead)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
