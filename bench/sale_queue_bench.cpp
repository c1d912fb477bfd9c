/*
 * Runs a sale through the queue's enqueue on one SQLite file, then puts the same key and JSON into
 * a second one in the same folder. Both spans are summed by hand over the rounds with a steady
 * clock, because the time the benchmark library takes itself also covers building the sale and the
 * history write. The averages and their quotient leave as counters, and the target at the end
 * reads the quotient.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/raw_table.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {
namespace {

using bench::benchSale;
using bench::RawTable;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The durable part of completing a sale (the journal commit the till awaits)
// against a bare SQLite insert of the same bytes; "ratio" is enqueue / raw.
void BM_DurableEnqueueAgainstRawInsert(benchmark::State& state) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_sale_queue_bench_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // The stores live in this inner block so that they are destroyed before the folder is removed.
    MemoryLogger logger;
    SqlitePreferences prefs((folder / "prefs.sqlite").string(), logger);
    ManualScheduler loop;
    FileAccountDeletionFenceStorage fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers,
                                                 secureRandomBytes);
    FileAccountDeletionFenceStorage scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers,
                                                 secureRandomBytes);
    LocalShopCloudScope scope(scopeStorage);
    AccountDeletionLocalFence fence(fenceStorage, scope);
    SaleHistoryLock history;
    FixedClock clock(loop.wallNow());
    MemorySaleQueue queue(prefs, fence, loop, clock, logger, history);
    queue.hydrate("0812223333");
    // Work that hydrating leaves on the loop runs here, or it would count towards the first timed
    // enqueue.
    loop.runUntilIdle();
    RawTable raw(folder / "raw.sqlite");

    Clock::duration enqueueTime{};
    Clock::duration rawTime{};
    int i = 0;
    for (auto _ : state) {
      // Each round has its own id and number: round 0 gives "bench-0" and 260301010100000, round
      // 299 ends in 100299, so the number's length stays the same.
      const Sale sale = benchSale("bench-" + std::to_string(i), "260301010" + std::to_string(100000 + i));
      ++i;
      // Made before either span starts, so the raw side is charged for its put alone.
      const std::string key = MemorySaleQueue::journalKey(sale);
      const std::string bytes = sale.toJson().dump();

      auto start = Clock::now();
      auto done = queue.enqueue(sale);
      // Inside the span: the loop moves only when turned, and the enqueue is over once its future
      // is done.
      loop.runUntilIdle();
      enqueueTime += Clock::now() - start;
      if (!done.isDone() || done.hasError()) state.SkipWithError("enqueue failed");

      start = Clock::now();
      raw.put(key, bytes);
      rawTime += Clock::now() - start;

      // Untimed: the debounced history write that clears the journal, as
      // between two sales at a real till.
      loop.advance(MemorySaleQueue::kPersistDebounce);
    }
    const double n = static_cast<double>(state.iterations());
    // 60 ms over 300 rounds is 200 us; against 100 us raw the ratio is 2, just the target.
    const double enqueueUs = std::chrono::duration<double, std::micro>(enqueueTime).count() / n;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["enqueue_us"] = enqueueUs;
    state.counters["raw_insert_us"] = rawUs;
    state.counters["ratio"] = rawUs > 0 ? enqueueUs / rawUs : 0;
  }
  fs::remove_all(folder);
}
// The fixed count becomes part of the benchmark's name, so it must change together with
// "/iterations:300" in the target.
BENCHMARK(BM_DurableEnqueueAgainstRawInsert)->Iterations(300)->Unit(benchmark::kMicrosecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_DurableEnqueueAgainstRawInsert/iterations:300",
                      .label = "sale enqueue / raw SQLite commit", .counter = "ratio", .target = 2, .unit = "x");

}  // namespace
}  // namespace tamberlo
