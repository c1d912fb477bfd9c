#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_sale.hpp"
#include "core/pref_keys.hpp"
#include "platform/log/memory_logger.hpp"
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

// Opening the shop's preferences checks the whole file (every page read
// once) and tries one write before the program goes on: the start waits
// this long on a year of sales.
void BM_PreferencesOpenWithCheck(benchmark::State& state) {
  const int stored = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_preferences_open_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "preferences.sqlite";
  storeYear(file, stored);
  double openMs = 0;
  for (auto _ : state) {
    MemoryLogger logger;
    const auto start = std::chrono::steady_clock::now();
    auto prefs = openYearFile(file, logger);
    openMs = Ms(std::chrono::steady_clock::now() - start).count();
    if (!prefs->isOpen()) {
      const std::string why = prefs->openFailure() ? prefs->openFailure()->detail : "unknown";
      state.SkipWithError(("the file did not open: " + why).c_str());
    }
  }
  std::printf("preferences of %d sales (%.0f MB): open with its whole-file check %.0f ms\n", stored,
              static_cast<double>(fs::file_size(file)) / 1e6, openMs);
  state.counters["open_ms"] = openMs;
  fs::remove_all(folder);
}
BENCHMARK(BM_PreferencesOpenWithCheck)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
