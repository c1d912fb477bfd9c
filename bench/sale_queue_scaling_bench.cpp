/*
 * Measures how starting the sale queue and adding to it scale with the number of sales already
 * stored. For each size it writes a history into a fresh SQLite file, times one hydration, then
 * times 200 enqueues against raw table writes of the same JSON. Last it closes the store, clears
 * the mark of a clean end and hydrates again, with the enqueued sales now among the rows. One
 * timed loop serves all phases, so its maxima are taken between them to keep one phase's figure
 * out of the next.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/bench_sale.hpp"
#include "bench/support/raw_table.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {
namespace {

using bench::benchSale;
using bench::RawTable;
using bench::TimedLoop;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kEnqueues = 200;

// User and system time of every thread of the process so far.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// ru_maxrss is in kilobytes on Linux, so 204800 comes out as 200 MB. It is the high-water mark of
// the process and never falls, so it also covers writing the history and the sizes run earlier.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<SqlitePreferences> openPreferences(const fs::path& folder, Logger& logger) {
  return std::make_unique<SqlitePreferences>((folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
                                             std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
}

// A history of `stored` sales already in rows, as a year at a busy shop.
void storeHistory(const fs::path& folder, int stored) {
  MemoryLogger logger;
  auto prefs = openPreferences(folder, logger);
  std::vector<std::pair<std::string, std::string>> batch;
  for (int i = 0; i < stored; ++i) {
    const Sale sale = benchSale("old-" + std::to_string(i), std::string("2603010") + "old-" + std::to_string(i));
    batch.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)),
                       sale.copyWith({.cloudSynced = true, .stockApplied = true}).toJson().dump());
    // The remainder goes out with the last sale: 2,500 sales would be written as 1,000, 1,000 and
    // 500. Zero sales write nothing.
    if (batch.size() == 1000 || i + 1 == stored) {
      prefs->setStrings(batch);
      batch.clear();
    }
  }
}

// One start's hydration: from opening the file to the queue's rows in.
struct HydrateFigures {
  // Counts from the same start as openMs and includes it, so the two are not to be added.
  double hydrateMs = 0;
  double openMs = 0;
  double stretchMs = 0;
  // Sums all threads, so it can exceed hydrateMs when work runs in parallel.
  double cpuMs = 0;
  double loopCpuMs = 0;
  bool ok = false;
};

// Leaves the opened store and the hydrated queue with the caller. The queue is built on *prefs and
// prefs is replaced first, so both pointers have to be empty on entry, or an older queue would be
// left on a destroyed store. A run is ok only with exactly `stored` rows, so a quick but partial
// load counts as a failure.
HydrateFigures hydrateOnce(const fs::path& folder, TimedLoop& loop, FixedClock& clock, AccountDeletionLocalFence& fence,
                           SaleHistoryLock& history, Logger& logger, int stored,
                           std::unique_ptr<SqlitePreferences>& prefs, std::unique_ptr<MemorySaleQueue>& queue) {
  HydrateFigures figures;
  const auto start = Clock::now();
  const double cpuStart = processCpuMs();
  prefs = openPreferences(folder, logger);
  figures.openMs = Ms(Clock::now() - start).count();
  queue = std::make_unique<MemorySaleQueue>(*prefs, fence, loop, clock, logger, history);
  auto hydrated = queue->hydrate("0812223333");
  loop.runUntil([&] { return hydrated.isDone(); });
  figures.hydrateMs = Ms(Clock::now() - start).count();
  figures.cpuMs = processCpuMs() - cpuStart;
  figures.stretchMs = loop.takeLongestMs();
  figures.loopCpuMs = loop.takeBusyCpuMs();
  figures.ok = hydrated.isDone() && !hydrated.hasError() && queue->rows().size() == static_cast<size_t>(stored);
  return figures;
}

// The benchmark's own time covers the whole iteration, including writing the history, so the
// printed lines and the counters carry the results. The process id in the folder's name keeps two
// runs at once apart.
void BM_SaleQueueScaling(benchmark::State& state) {
  const int stored = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_sale_queue_scaling_" + std::to_string(::getpid()));
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    storeHistory(folder, stored);
    {
      MemoryLogger logger;
      TimedLoop loop;
      FileAccountDeletionFenceStorage fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers,
                                                   secureRandomBytes);
      FileAccountDeletionFenceStorage scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers,
                                                   secureRandomBytes);
      LocalShopCloudScope scope(scopeStorage);
      AccountDeletionLocalFence fence(fenceStorage, scope);
      SaleHistoryLock history;

      FixedClock clock(loop.wallNow());
      // Declared in this order so that the queue is destroyed before the store it refers to.
      std::unique_ptr<SqlitePreferences> prefs;
      std::unique_ptr<MemorySaleQueue> queue;
      const HydrateFigures clean = hydrateOnce(folder, loop, clock, fence, history, logger, stored, prefs, queue);
      if (!clean.ok) {
        state.SkipWithError("hydration failed");
        break;
      }

      // In the same folder as the store, so that both sides of the ratio write to the same file
      // system.
      RawTable raw(folder / "raw.sqlite");
      Clock::duration enqueueTime{};
      Clock::duration rawTime{};
      double persistStretchMs = 0;
      for (int i = 0; i < kEnqueues; ++i) {
        const Sale sale = benchSale("new-" + std::to_string(i), std::string("2603010") + "new-" + std::to_string(i));
        auto start = Clock::now();
        auto done = queue->enqueue(sale);
        // Runs what is due now, which has to complete the enqueue; the debounced persist waits for
        // the advance further down and stays out of this time.
        loop.runUntilIdle();
        enqueueTime += Clock::now() - start;
        if (!done.isDone() || done.hasError()) state.SkipWithError("enqueue failed");
        // Drops the enqueue's own stretch, so that the value read after the advance belongs to the
        // persist.
        loop.takeLongestMs();

        start = Clock::now();
        raw.put(MemorySaleQueue::journalKey(sale), sale.toJson().dump());
        rawTime += Clock::now() - start;

        // The debounced persist between two sales.
        loop.advance(MemorySaleQueue::kPersistDebounce);
        persistStretchMs = std::max(persistStretchMs, loop.takeLongestMs());
      }
      // 200 enqueues taking 50 ms together give 250 us each; beside a raw write of 125 us that is
      // a ratio of 2, the target.
      const double enqueueUs = std::chrono::duration<double, std::micro>(enqueueTime).count() / kEnqueues;
      const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / kEnqueues;
      const double peakMb = peakMegabytes();

      // After a crash the file is checked whole at open, as every start
      // did before a clean end was remembered: the figure beside, taken
      // after the peak so that it does not count in it.
      queue.reset();
      prefs.reset();
      // Done while the file is closed and before hydrateOnce opens it, as the open is where the
      // mark makes the difference.
      clearSqliteCleanEnd((folder / "prefs.sqlite").string());
      // With 1,000 stored sales this expects 1,200 rows, so it also checks that the enqueued sales
      // were kept in the file.
      const HydrateFigures unclean =
          hydrateOnce(folder, loop, clock, fence, history, logger, stored + kEnqueues, prefs, queue);
      if (!unclean.ok) {
        state.SkipWithError("hydration after a crash failed");
        break;
      }
      std::printf(
          "sale queue %d stored: hydrate after a clean end %.0f ms (target 600 ms; opening the file %.0f ms) | after "
          "a crash, the file checked whole %.0f ms (opening %.0f ms)\n",
          stored, clean.hydrateMs, clean.openMs, unclean.hydrateMs, unclean.openMs);
      std::printf("sale queue %d stored: longest hydrate stretch %.1f ms (target 16 ms) | after a crash %.1f ms\n",
                  stored, clean.stretchMs, unclean.stretchMs);
      std::printf("sale queue %d stored: hydrate CPU %.0f ms on all threads, %.0f ms of it on the loop\n", stored,
                  clean.cpuMs, clean.loopCpuMs);
      std::printf("sale queue %d stored: enqueue %.0f us = %.2fx raw WAL commit %.0f us (target 2x)\n", stored,
                  enqueueUs, enqueueUs / rawUs, rawUs);
      std::printf("sale queue %d stored: longest persist stretch %.1f ms (target 16 ms)\n", stored, persistStretchMs);
      std::printf("sale queue %d stored: peak memory %.0f MB (target 400 MB)\n", stored, peakMb);
      state.counters["hydrate_ms"] = clean.hydrateMs;
      state.counters["hydrate_after_crash_ms"] = unclean.hydrateMs;
      state.counters["enqueue_ratio"] = enqueueUs / rawUs;
      state.counters["persist_stretch_ms"] = persistStretchMs;
      state.counters["peak_mb"] = peakMb;
    }
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_SaleQueueScaling)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
