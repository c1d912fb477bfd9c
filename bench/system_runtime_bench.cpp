/*
 * Measures how long the event loop is held while a device report runs over a large stored sale
 * queue. The sales are written to in-memory preferences as rows, the queue hydrates from them, and
 * the report then works over that queue and an embedded cloud. All of it shares one timed loop,
 * from which each tick takes its longest turn. The health document is read back at the end to
 * prove that the queue was counted.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/pref_keys.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/sync/sale_row_store.hpp"
#include "services/system/device_report.hpp"
#include "tests/support/fence_world.hpp"

namespace tamberlo {
namespace {

constexpr int kQueuedSales = 100000;
constexpr const char* kBenchShop = "0812223333";

// One device report, command read and health write included, over a queue
// of 100,000 sales of the shop (a tenth still waiting for upload): the
// longest loop turn is what the till could not answer meanwhile.
void BM_DeviceReportTickOverAFullQueue(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tamberlo_system_runtime_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    testing::FenceWorld fences(folder);
    MemoryLogger logger;
    MemoryPreferences preferences;
    {
      std::vector<std::pair<std::string, std::string>> rows;
      rows.reserve(kQueuedSales);
      for (int i = 0; i < kQueuedSales; ++i) {
        Sale sale = bench::benchSale("s" + std::to_string(i), "R" + std::to_string(100000 + i));
        // Five minutes apart, the last sale falls 499,995 minutes (about 347 days) after the
        // first, on 11 February 2026, before the clock set below.
        sale.createdAt = DateTime::utc(2025, 3, 1, 4, 0, 0).add(std::chrono::minutes(5 * i));
        sale.cloudSynced = i % 10 != 0;
        // Every twentieth sale lacks its stock step too: 5,000 sales, all among the 10,000 not yet
        // synced.
        sale.stockApplied = i % 20 != 0;
        rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
      }
      preferences.setStrings(rows);
    }
    bench::TimedLoop loop;
    FixedClock clock(DateTime::local(2026, 2, 28, 12));
    SaleHistoryLock history;
    MemorySaleQueue queue(preferences, fences.fence, loop, clock, logger, history);
    Future<void> hydrated = queue.hydrate(kBenchShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    EmbeddedCloudStore cloud(loop);
    EmbeddedCloudClient client(cloud);
    DeviceReport report(DeviceReportSources{.preferences = preferences,
                                            .documents = client.documents(),
                                            .scope = fences.scope,
                                            .scheduler = loop,
                                            .sales = [&queue]() -> MemorySaleQueue& { return queue; },
                                            .signedInShop = [] { return std::string(kBenchShop); },
                                            .shown = [] { return true; },
                                            .clearImageCache = [] {},
                                            .version = "v1.1.3"});
    bench::LoopTurn worst;
    for (auto _ : state) {
      // Drops turns recorded before this tick; on the first pass that is the hydration.
      loop.takeLongestMs();
      Future<void> tick;
      // run() does its first part inside this call, not as a task posted to the loop, so it is
      // measured by hand to count as a turn.
      loop.measure([&] { tick = report.run(); });
      loop.runUntil([&] { return tick.isDone(); });
      const bench::LoopTurn longest = loop.takeLongestTurn();
      std::printf("  longest turn %.1f ms (%.1f ms CPU) in %s\n", longest.wallMs, longest.cpuMs, longest.task.c_str());
      if (longest.wallMs > worst.wallMs) worst = longest;
    }
    // The worst tick counts, the first one (which makes the device id) too.
    state.counters["longest_turn_ms"] = worst.wallMs;
    state.counters["longest_turn_cpu_ms"] = worst.cpuMs;
    const StoredDocument health =
        cloud.read(DocumentPath("deviceHealth/" + std::string(kBenchShop) + "_" +
                                preferences.getString(pref_keys::kDiagnosticsDeviceId).value_or("")));
    // Of 100,000 sales those with i % 10 == 0 are unsynced, so 10,000 must be pending; a missing
    // document fails before its data is touched.
    if (!health.exists || health.data.at("pendingSales").asInt() != kQueuedSales / 10) {
      state.SkipWithError("the health document does not count the queue");
    }
    // Finishes what is still queued while the report, client and queue exist, as they are
    // destroyed before the loop.
    loop.runUntilIdle();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DeviceReportTickOverAFullQueue)->Iterations(5)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_DeviceReportTickOverAFullQueue/iterations:5",
                      .label = "device report over 100,000 queued sales: longest loop turn",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
