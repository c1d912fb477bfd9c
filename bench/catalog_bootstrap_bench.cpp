/*
 * Measures loading a catalogue of 100,000 products from stored patches at start-up, and the second
 * application that follows the cloud pull. A simulated device is built with the patch text and
 * 10,000 newer stock levels already in its preferences, facing an empty cloud. The bootstrap is
 * started in one measured turn, and the loop is turned until the ready flag is set and then until
 * the catalogue's revision shows the re-apply. Busy time, longest turns and CPU time are taken
 * after each phase, and taking them clears the record for the next. One product is checked in both
 * the index and the ledger to prove that its stored level took effect.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/support/bench_targets.hpp"
#include "bench/support/paced_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/till/till_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/catalog/images/product_image_cloud_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr int kProducts = 100'000;
constexpr const char* kShop = "0891112222";

// The stored patch set of a large shop: one complete product per patch.
const std::string& storedPatches() {
  static const std::string text = [] {
    ProductPatchSet set;
    for (int i = 0; i < kProducts; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = kShop;
      p.name = "น้ำดื่มตราช้าง ขนาด " + std::to_string(i) + " มล.";
      p.price = 10 + i % 50;
      // The prefix and a ten-digit number make a 13-digit barcode, different for each product: the
      // first is 8851000000000.
      p.barcodes = {"885" + std::to_string(1'000'000'000 + i)};
      p.categoryId = "c_" + std::to_string(i % 40);
      // Patch stock stays between 0 and 89, well below the stored levels, which start at 1,000. A
      // level that was not applied is therefore easy to tell from one that was.
      p.stock = i % 90;
      p.updatedAt = DateTime::utc(2026, 3, 1, 2, 0, 0);
      set.assign(p.id, p.toJson());
    }
    return set.encode();
  }();
  return text;
}

// The levels the ledger stored for the products sold since their patches,
// after the patches' time: each stands over its patch's stock.
constexpr int kStoredLevels = 10'000;
// Spreads the levels evenly over the catalogue. The step is 100,000 / 10,000 = 10, so row 1
// belongs to p_10 with a stock of 1,001 and the last row to p_99990 with 10,999. There must not be
// more levels than products, or the step becomes zero and all rows fall on p_0.
std::vector<std::pair<std::string, std::string>> storedLevelRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < kStoredLevels; ++i) {
    const std::string id = "p_" + std::to_string(i * (kProducts / kStoredLevels));
    const nlohmann::ordered_json row = {
        {"storeId", kShop}, {"productId", id}, {"stock", 1000 + i}, {"at", "2026-03-02T01:00:00.000Z"}};
    rows.emplace_back(StockLevelStore::keyFor(kShop, id), row.dump());
  }
  return rows;
}

// Turns longer than this are listed one by one, wall and thread CPU time
// and the task that ran.
constexpr double kLongTurnMs = 16;

// Wall and CPU time are printed side by side because the gap between them tells the cases apart: a
// turn long in wall time but short in CPU was mostly waiting or not scheduled, not computing.
void printLongTurns(const char* phase, const std::vector<bench::LoopTurn>& turns) {
  for (const auto& turn : turns) {
    std::printf("catalogue %s 100k: turn of %.1f ms wall, %.1f ms thread CPU, in %s\n", phase, turn.wallMs, turn.cpuMs,
                turn.task.c_str());
  }
}

// Answers false whatever it is asked, so the till scheduler is never told of a busy till during
// the measurement.
struct NeverBusy : TillPriority {
  bool isBusy(bool) const override { return false; }
};

// One device with the shop's patches stored and an empty cloud, its pushes
// and pulls passing the photo work as the program's do.
struct Till {
  // Stores the patches and levels as the last act of construction, before any load is started. The
  // members themselves are built in the order of their declarations below, whatever the order of
  // this list.
  explicit Till(const fs::path& folder)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope),
        client(cloud),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        durable(preferences, fence),
        codec(loop),
        photos(services(), codec),
        patches(services(), durable, preferences, photos.patchPhotos()),
        session(StoreSession{.storeId = kShop, .storeName = "ร้านใหญ่", .staffId = "st_1"}),
        till(loop, idle, [](const std::string&, std::exception_ptr) {}),
        levels(preferences, loop, clock),
        bootstrap(CatalogBootstrapContext{catalog, ledger, session, patches, loop, clock, logger, till, &levels}),
        coordinator(session) {
    app.initialize({});
    preferences.setString(ShopProductPatchStore::keyOf(kShop), storedPatches());
    preferences.setStrings(storedLevelRows());
  }

  // Called from the initializer list, for the photo store and again for the patch store. What it
  // refers to must already be built by then, so the client, app, retry, access, start-up, scope,
  // fence, loop, clock and logger have to stay declared above those two. It hands out references
  // to this device's members, so its result must not outlive the device.
  CloudSyncServices services() {
    return CloudSyncServices{.cloud = client.kit(),
                             .app = app,
                             .retry = retry,
                             .access = access,
                             .appCheck = startup,
                             .scope = scope,
                             .fence = fence,
                             .scheduler = loop,
                             .clock = clock,
                             .logger = logger};
  }

  // Gives up after two minutes unless told otherwise. False means that the condition was not
  // reached in time.
  template <class Done>
  bool turnUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    return bench::turnPacedUntil(loop, done, limit);
  }

  // First in, last out: the stores, the scheduler and the bootstrap below keep using the loop, so
  // it has to outlast them.
  bench::TimedLoop loop;
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 2, 9, 0, 0)};
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  EmbeddedCloudStore cloud{loop};
  EmbeddedCloudClient client;
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  CloudRetry retry;
  MemoryPreferences preferences;
  DurableTextStore durable;
  ProductImageCodec codec;
  ProductImageCloudStore photos;
  ShopProductPatchStore patches;
  CatalogProviders catalog;
  StockLedger ledger;
  // One session holder serves both the bootstrap and the coordinator, so the two work from the
  // same signed-in shop.
  StateHolder<std::optional<StoreSession>> session;
  NeverBusy idle;
  TillSchedulerImpl till;
  StockLevelStore levels;
  CatalogBootstrap bootstrap;
  CatalogBootstrapCoordinator coordinator;
};

// The boot page's load of a shop with 100,000 stored patches and 10,000
// stored levels: what the loop spends from the start to the ready flag, its
// longest turn then, and its longest turn during the re-apply that follows
// the cloud pull.
void BM_BootstrapCatalog(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_catalog_bench_" + std::to_string(::getpid()));
  // Makes the large text now, so that encoding 100,000 products does not fall into the first
  // iteration.
  storedPatches();
  for (auto _ : state) {
    fs::create_directories(folder);
    {
      // The device lives in an inner block, so its files are closed before the folder is removed.
      Till device(folder);
      {
        // What one read of the stored text costs the loop: the preferences
        // store hands out the stored text itself, not a copy.
        const auto read = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(device.preferences.getSharedString(ShopProductPatchStore::keyOf(kShop)));
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - read;
        state.counters["stored_read_ms"] = spent.count();
      }
      // Building the device and the trial read leave their marks in the loop's records. All four
      // are emptied here, so that the load starts from zero.
      device.loop.takeBusyMs();
      device.loop.takeLongestTurn();
      device.loop.takeBusyCpuMs();
      device.loop.takeLongestCpuMs();
      device.loop.keepTurnsOver(kLongTurnMs);
      const auto start = std::chrono::steady_clock::now();
      Future<void> preload;
      // The opening calls run as one measured turn, so whatever they do before returning counts
      // towards the load.
      device.loop.measure([&] {
        CatalogBootstrapRun run = device.coordinator.begin(device.session.value());
        // Cleared before the load starts, so the wait below can end only on a flag set by this
        // run.
        device.catalog.catalogReadyProvider.set(false);
        // The preload's future goes to the bootstrap, and this function keeps it as well, to wait
        // for its end before the device is destroyed.
        preload = device.bootstrap.startCatalogPatchPreload(*device.session.value());
        device.bootstrap.bootstrapCatalog(*device.session.value(), run, nullptr, preload, nullptr);
      });
      if (!device.turnUntil([&] { return device.catalog.catalogReadyProvider.value(); })) {
        state.SkipWithError("the catalogue never became ready");
        break;
      }
      const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
      state.counters["loop_busy_ms"] = device.loop.takeBusyMs();
      // Taken once and kept, so that wall_ms and cpu_ms describe the same turn. The most CPU spent
      // in any one turn is a separate record, read below, and may belong to another turn.
      const bench::LoopTurn loadTurn = device.loop.takeLongestTurn();
      state.counters["longest_turn_ms"] = loadTurn.wallMs;
      state.counters["loop_busy_cpu_ms"] = device.loop.takeBusyCpuMs();
      state.counters["longest_turn_cpu_ms"] = loadTurn.cpuMs;
      state.counters["longest_cpu_turn_ms"] = device.loop.takeLongestCpuMs();
      printLongTurns("load", device.loop.takeLongTurns());
      state.counters["wall_to_ready_ms"] = wall.count();
      state.counters["products"] = double(device.catalog.catalogIndexProvider().length());
      // Product p_10 has a patch stock of 10 % 90 = 10 and a stored level of 1,000 + 1 = 1,001.
      // Seeing 1,001 in both places shows that the level replaced the patch's figure in the index
      // and reached the ledger. The load's times have been taken by now, so the check does not
      // disturb them.
      const Product* sold = device.catalog.catalogIndexProvider().byId("p_10");
      if (!sold || sold->stock != 1001 || device.ledger.of("p_10") != 1001) {
        state.SkipWithError("a stored level was not applied");
        break;
      }
      state.counters["stored_levels"] = kStoredLevels;
      // The size is in millions of bytes, the decimal megabyte, to match the unit given in the
      // target.
      state.counters["stored_mb"] = double(storedPatches().size()) / 1e6;
      // The re-apply touches the catalogue a second time.
      if (!device.turnUntil([&] { return device.catalog.catalogRevisionProvider.value() >= 2; })) {
        state.SkipWithError("the re-apply never ended");
        break;
      }
      // These figures cover all that ran since the load's were taken, so they include the loop's
      // work on the pull as well as the re-apply itself.
      const bench::LoopTurn reapplyTurn = device.loop.takeLongestTurn();
      state.counters["reapply_longest_turn_ms"] = reapplyTurn.wallMs;
      state.counters["reapply_busy_ms"] = device.loop.takeBusyMs();
      state.counters["reapply_longest_turn_cpu_ms"] = reapplyTurn.cpuMs;
      state.counters["reapply_longest_cpu_turn_ms"] = device.loop.takeLongestCpuMs();
      state.counters["reapply_busy_cpu_ms"] = device.loop.takeBusyCpuMs();
      printLongTurns("re-apply", device.loop.takeLongTurns());
      // Nothing of the pull may outlive the device.
      device.turnUntil([&] { return preload.isDone(); });
      // The condition is never true, so this always runs the loop for the full second, and the
      // false it returns is expected. It gives work still queued after the preload time to finish.
      device.turnUntil([] { return false; }, std::chrono::seconds(1));
    }
    fs::remove_all(folder);
  }
}
// A single iteration is registered, and Google Benchmark therefore adds "/iterations:1" to the
// name that the targets below repeat.
BENCHMARK(BM_BootstrapCatalog)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: loop busy to ready", .counter = "loop_busy_ms", .target = 300,
                      .unit = "ms");
// The limit for a turn here is 50 ms, while turns are already listed one by one above 16 ms. A
// turn of 30 ms is thus printed but stays within the target.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: longest turn to ready", .counter = "longest_turn_ms", .target = 50,
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1", .label = "catalogue re-apply 100k: longest turn",
                      .counter = "reapply_longest_turn_ms", .target = 50, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: loop thread CPU to ready", .counter = "loop_busy_cpu_ms",
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: thread CPU of the longest turn", .counter = "longest_turn_cpu_ms",
                      .unit = "ms");
// Not the same figure as the one before: that is the CPU time of the turn with the longest wall
// time, this is the highest CPU time of any turn. Only this one has a limit.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: most thread CPU in one turn", .counter = "longest_cpu_turn_ms",
                      .target = 50, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue re-apply 100k: thread CPU of the longest turn",
                      .counter = "reapply_longest_turn_cpu_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue re-apply 100k: most thread CPU in one turn",
                      .counter = "reapply_longest_cpu_turn_ms", .target = 50, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue re-apply 100k: loop thread CPU", .counter = "reapply_busy_cpu_ms",
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: wall time to ready", .counter = "wall_to_ready_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1", .label = "catalogue re-apply 100k: loop busy",
                      .counter = "reapply_busy_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1", .label = "catalogue load 100k: stored patch set",
                      .counter = "stored_mb", .unit = "MB");
// Times a single lookup of the shared text, made before the load begins and outside the loop's
// records.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_BootstrapCatalog/iterations:1",
                      .label = "catalogue load 100k: one read of the stored set", .counter = "stored_read_ms",
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
