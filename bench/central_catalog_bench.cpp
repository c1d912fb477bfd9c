/*
 * Measures how long the event loop is held while a simulated offline device gets a large catalogue
 * ready, and how fast barcodes are then looked up. CentralDevice wires the services to one loop,
 * an embedded cloud and a database in a temporary folder. Each phase keeps the same order:
 * startTiming clears the loop's records, loop.measure makes the first call, turnUntil runs the
 * loop until the result is in, and report turns the records into counters. The target entries pick
 * those counters by name.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/support/bench_targets.hpp"
#include "bench/support/paced_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/catalog/central_images.hpp"
#include "services/catalog/partner_seed/kelmo_shop_seed.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Must stay at or above half of kShopProducts, or the seed no longer holds the whole half of the
// shop's barcodes that the centre is meant to know.
constexpr int kSeedRows = 1'000'000;
constexpr int kShopProducts = 100'000;
constexpr int kPartnerRows = 12'000;
constexpr const char* kBenchShop = "0891112222";
// Turns longer than this are kept by startTiming and printed by report. The longest-turn targets
// write the same 16 out again, so change them together.
constexpr double kLongTurnMs = 16;

// The shop's barcodes; the first half of them the centre knows too.
std::string shopBarcode(int i) { return "885" + std::to_string(1'000'000'000 + i); }

// Built on the first call and kept for the rest of the process; later calls hand out the same
// bytes.
const Bytes& seedAsset() {
  static const Bytes bytes = [] {
    std::string text = "[";
    for (int i = 0; i < kSeedRows; ++i) {
      // Row 7 gets 8851000000007, which the shop sells too; row 50,000 gets 2100000050000, which
      // no shop product has. Both forms have 13 digits but start differently, so no barcode comes
      // up twice.
      const std::string code = i < kShopProducts / 2 ? shopBarcode(i) : "2" + std::to_string(100'000'000'000 + i);
      if (i > 0) text += ',';
      text += Json{{"i", code},
                   {"n", "สินค้ากลาง " + std::to_string(i)},
                   {"u", "ชิ้น"},
                   {"g", "https://img.example/central/" + code + ".jpg"},
                   {"c", "หมวด " + std::to_string(i % 60)}}
                  .dump();
    }
    text += "]";
    return gzipCompress(text);
  }();
  return bytes;
}

// The store id is passed in so that the products carry the one the index is bound to. Products
// from 50,000 up have barcodes that are not in the seed, so the shop also holds goods the centre
// does not know.
std::vector<Product> shopProducts(const std::string& storeId) {
  std::vector<Product> products;
  products.reserve(kShopProducts);
  for (int i = 0; i < kShopProducts; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = storeId;
    p.name = "น้ำดื่มตราช้าง ขนาด " + std::to_string(i) + " มล.";
    p.barcodes = {shopBarcode(i)};
    p.categoryName = "หมวด " + std::to_string(i % 40);
    products.push_back(std::move(p));
  }
  return products;
}

// The second number in Linux's statm is the resident size in pages: 25,000 pages of 4,096 bytes
// give 102.4 MB, counting 1,000,000 bytes to the megabyte. If the file cannot be read, both
// numbers stay 0 and so does the result.
double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// Stands in for the till in the partner benchmark: it reports no sale in progress whatever it is
// asked, so a busy till plays no part in the figures.
struct NeverBusyTill : TillPriority {
  bool isBusy(bool) const override { return false; }
};

// One device, offline: the approved pull and the submissions fail at once,
// as they would without a connection, so only the device's own work counts.
struct CentralDevice {
  // The two marker stores share one folder and differ in the marker set they are given. The
  // function handed to retry returns 0.0 each time, so it brings no variation between runs. The
  // session is filled from the start, which lets BM_PartnerSeed dereference it without a check.
  explicit CentralDevice(const fs::path& folder, const std::string& shop)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes, loop),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes, loop),
        scope(scopeStorage),
        fence(fenceStorage, scope, loop),
        client(cloud),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        // The program's own store on a file: large texts are written on its worker.
        preferences((folder / "preferences.sqlite").string(), logger, std::chrono::seconds(5),
                    {std::string(pref_keys::kSaleRowPrefix), std::string(pref_keys::kMemberRowPrefix)}),
        durable(preferences, fence),
        session(
            StoreSession{.storeId = shop, .storeName = "ร้านใหญ่", .staffId = "st_1", .staffRole = StaffRole::owner}) {
    // The body runs once the members are built and before a caller can start any work, so the pull
    // and the submissions both meet a client that is already offline.
    app.initialize({});
    client.faults().setOffline(true);
  }

  // Put together from this device's members, so stores made from it share the device's loop, clock
  // and fence. The startup object also fills the appCheck place.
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

  // Callers read false as "not done within the limit". A condition that is never true turns the
  // limit into a fixed running time, which is how the benchmarks let follow-up work run out.
  template <class Done>
  bool turnUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(300)) {
    return bench::turnPacedUntil(loop, done, limit);
  }
  // The results of the three take calls are dropped on purpose: they empty the records, so that
  // set-up work or an earlier phase does not show up in the next report.
  void startTiming() {
    loop.takeBusyMs();
    loop.takeLongestTurn();
    loop.takeLongTurns();
    loop.keepTurnsOver(kLongTurnMs);
  }
  // The prefix forms the counter names: "job" gives job_longest_turn_ms, job_longest_turn_cpu_ms
  // and job_busy_ms. The target entries repeat these as plain text, so a changed prefix has to be
  // changed there too. The phase is used only in the printed lines.
  void report(benchmark::State& state, const char* phase, const std::string& prefix) {
    const bench::LoopTurn turn = loop.takeLongestTurn();
    state.counters[prefix + "_longest_turn_ms"] = turn.wallMs;
    // Far below the wall time, the loop thread waited rather than worked.
    state.counters[prefix + "_longest_turn_cpu_ms"] = turn.cpuMs;
    state.counters[prefix + "_busy_ms"] = loop.takeBusyMs();
    // The counters give only the length of the worst turn; these lines name the task behind each
    // long one, which is where to start when a target is missed.
    for (const auto& t : loop.takeLongTurns()) {
      std::printf("central %s: turn of %.1f ms wall, %.1f ms thread CPU, in %s\n", phase, t.wallMs, t.cpuMs,
                  t.task.c_str());
    }
  }

  // Members are built in the order they are declared, whatever the constructor's list says, and
  // destroyed in reverse. Many take earlier ones as arguments, so the loop has to stay first, and
  // a member may only move to a place below those it uses.
  bench::TimedLoop loop;
  MemoryLogger logger;
  // The services are given this set time, so the real date does not affect a run. Durations are
  // measured with steady_clock instead.
  FixedClock clock{DateTime::local(2026, 3, 2, 9, 0, 0)};
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  // Initialised here rather than in the constructor's list, but still before client, which is
  // built on it.
  EmbeddedCloudStore cloud{loop};
  EmbeddedCloudClient client;
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  CloudRetry retry;
  SqlitePreferences preferences;
  DurableTextStore durable;
  CatalogProviders catalog;
  // One holder shared by the image service and, in the partner benchmark, by the shelf, the
  // coordinator, the bootstrap and the seed, so they all work for the same shop.
  StateHolder<std::optional<StoreSession>> session;
  // The seed function returns by value, so each call makes its own copy of the compressed bytes,
  // and that copy is part of what is timed.
  PlatformStore platform{{.preferences = preferences,
                          .scheduler = loop,
                          .clock = clock,
                          .logger = logger,
                          .documents = &client.documents(),
                          .readSeedAsset = [] { return seedAsset(); }}};
  CatalogContributionStore contributions{{.preferences = preferences,
                                          .documents = client.documents(),
                                          .scope = scope,
                                          .fence = fence,
                                          .scheduler = loop,
                                          .clock = clock,
                                          .logger = logger}};
  // Writes through durable, which joins the preferences with the deletion fence, and not to the
  // preferences directly.
  ProductImageCache imageCache{durable, loop, logger};
  // Comes last because it draws on platform, contributions and imageCache above.
  CentralImages images{{.catalog = catalog,
                        .session = session,
                        .platform = platform,
                        .contributions = contributions,
                        .images = imageCache,
                        .preferences = preferences,
                        .fence = fence,
                        .scheduler = loop,
                        .clock = clock,
                        .logger = logger}};
};

// A 1,000,000-row seed and a shop of 100,000 products: ensureReady, then one
// automatic job (cache, pull, contribution), then lookups.
void BM_CentralCatalog(benchmark::State& state) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_central_bench_" + std::to_string(::getpid()));
  // Called for its side effect: the seed is generated here, before the timed loop and before the
  // first memory reading, so neither ensureReady nor the resident growth is charged for it.
  seedAsset();
  for (auto _ : state) {
    fs::create_directories(folder);
    {
      CentralDevice device(folder, kBenchShop);
      device.catalog.catalogIndexProvider().bindStore(kBenchShop);
      device.catalog.catalogIndexProvider().replaceAll(shopProducts(kBenchShop));
      device.catalog.catalogIndexProvider().leaveRoomToChange();
      // Read once the shop's own 100,000 products are in the index, so the growth reported later
      // leaves them out.
      const double rssBefore = residentMb();

      device.startTiming();
      auto start = std::chrono::steady_clock::now();
      Future<void> ready;
      // The part of ensureReady that runs before it returns is not a queued task, so it goes
      // through measure to be counted like a turn. The call also has to fill the future before
      // turnUntil asks whether it is done.
      device.loop.measure([&] { ready = device.platform.ensureReady(); });
      if (!device.turnUntil([&] { return ready.isDone(); }) || ready.hasError()) {
        state.SkipWithError("ensureReady did not finish");
        break;
      }
      // The wall time is read only after this second wait, so ensure_ready_wall_ms covers the
      // barcode map as well as ensureReady itself.
      Future<std::shared_ptr<const CentralBarcodeMap>> mapped = device.platform.currentBarcodeMap();
      device.turnUntil([&] { return mapped.isDone(); });
      state.counters["ensure_ready_wall_ms"] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      device.report(state, "ensureReady", "ensure_ready");
      state.counters["central_products"] = double(device.platform.centralCount());
      // The platform's own estimate stands beside the growth of the whole process, which also
      // takes in whatever else was allocated during the phase.
      state.counters["catalogue_estimate_mb"] = double(device.platform.centralMemoryBytes()) / 1e6;
      state.counters["catalogue_rss_mb"] = residentMb() - rssBefore;

      // Clears the records again, so the job's figures do not carry over the turns of ensureReady.
      device.startTiming();
      start = std::chrono::steady_clock::now();
      Future<AutoImageSyncResult> job;
      device.loop.measure([&] { job = device.images.autoSyncCentralImages(nullptr, std::chrono::seconds(600), true); });
      if (!device.turnUntil([&] { return job.isDone(); }) || job.hasError()) {
        state.SkipWithError("the automatic job did not finish");
        break;
      }
      // Taken before the extra five seconds below, which therefore do not add to job_wall_ms.
      state.counters["job_wall_ms"] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // What the job started (the flush, the writes) runs out too.
      device.turnUntil([] { return false; }, std::chrono::seconds(5));
      // Read after the five seconds, so the longest turn and the busy time do include the
      // follow-up work, unlike the wall time above.
      device.report(state, "automatic job", "job");
      state.counters["job_pulled"] = job.get().pulled;
      state.counters["job_contributed"] = job.get().contributed;

      double longestHit = 0, longestMiss = 0, totalUs = 0, longestCpu = 0;
      constexpr int kLookups = 2000;
      for (int i = 0; i < kLookups; ++i) {
        const bool hit = i % 2 == 0;
        // Even steps hit and odd ones miss. Step 2 asks for 08851000000014, a seed barcode with a
        // zero in front, so a hit also proves that the extra zero is coped with. Step 1 asks for
        // 9991, and seed barcodes start with 885 or 2, so nothing can match. The largest index,
        // 1998 * 7 = 13,986, lies well inside the half of the shop that the seed covers.
        const std::string code = hit ? "0" + shopBarcode(i * 7 % (kShopProducts / 2)) : "999" + std::to_string(i);
        // Read before the wall clock starts and again after it stops, so the CPU figure also
        // includes the clock calls and can come out slightly above the wall time. It is in
        // milliseconds, hence the factor 1e3: 0.25 ms becomes 250 us.
        const double cpu0 = bench::threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const auto found = device.images.lookupCentralProductByBarcode(code);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        // Wall time far above the thread's own CPU time is the machine, not the lookup.
        longestCpu = std::max(longestCpu, (bench::threadCpuMs() - cpu0) * 1e3);
        // A fast but wrong answer would make the timings worthless, so a hit that finds nothing,
        // or a miss that finds something, marks the run as failed.
        if (found.has_value() != hit) {
          state.SkipWithError("a lookup answered wrong");
          break;
        }
        (hit ? longestHit : longestMiss) = std::max(hit ? longestHit : longestMiss, us);
        totalUs += us;
      }
      // The mean is taken over hits and misses together, 1,000 of each; only the longest times are
      // kept apart.
      state.counters["lookup_mean_us"] = totalUs / kLookups;
      state.counters["lookup_longest_hit_us"] = longestHit;
      state.counters["lookup_longest_miss_us"] = longestMiss;
      state.counters["lookup_longest_cpu_us"] = longestCpu;
      // Gives tasks still waiting on the loop a second to run before the device is destroyed.
      device.turnUntil([] { return false; }, std::chrono::seconds(1));
    }
    // The device went out of scope just above, and its database with it, so the folder is removed
    // only after its user is gone.
    fs::remove_all(folder);
  }
}
// One run is enough for the counters, which are assigned and not added up. It also puts
// "/iterations:1" into the name that the entries below must use.
BENCHMARK(BM_CentralCatalog)->Iterations(1)->Unit(benchmark::kMillisecond);
// The entries below read different counters of the same run. Only the longest turns in wall time
// and the longest lookups carry a target; the others have none.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: ensureReady longest turn",
                      .counter = "ensure_ready_longest_turn_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M: ensureReady longest turn, thread CPU",
                      .counter = "ensure_ready_longest_turn_cpu_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: ensureReady wall time",
                      .counter = "ensure_ready_wall_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: ensureReady loop busy",
                      .counter = "ensure_ready_busy_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M, shop 100k: automatic job longest turn", .counter = "job_longest_turn_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M, shop 100k: automatic job longest turn, thread CPU",
                      .counter = "job_longest_turn_cpu_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M, shop 100k: automatic job wall time", .counter = "job_wall_ms",
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M, shop 100k: automatic job loop busy", .counter = "job_busy_ms",
                      .unit = "ms");
// The limit is in microseconds like the counter, so 1000 means one millisecond for a single
// lookup.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: longest lookup, hit",
                      .counter = "lookup_longest_hit_us", .target = 1000, .unit = "us");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: longest lookup, miss",
                      .counter = "lookup_longest_miss_us", .target = 1000, .unit = "us");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: mean lookup",
                      .counter = "lookup_mean_us", .unit = "us");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: longest lookup, thread CPU",
                      .counter = "lookup_longest_cpu_us", .unit = "us");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1",
                      .label = "central 1M: catalogue and map (estimate)", .counter = "catalogue_estimate_mb",
                      .unit = "MB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CentralCatalog/iterations:1", .label = "central 1M: resident growth",
                      .counter = "catalogue_rss_mb", .unit = "MB");

// The partner shop's seed of 12,000 rows, from its cloud document to the
// ready catalogue.
void BM_PartnerSeed(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_partner_bench_" + std::to_string(::getpid()));
  std::string csv = ProductCsv::sampleCsv();
  // Keeps only the heading row of the sample, so the columns follow ProductCsv. The generated rows
  // below must have their cells in that same order.
  csv = csv.substr(0, csv.find('\n'));
  for (int i = 0; i < kPartnerRows; ++i) {
    // Row 7 becomes barcode 8852000000007, then 17, 5, category 7, the unit, 7 and 1. Each row
    // brings its own line break in front, so the text does not end with an empty line. The barcode
    // number stays below the int limit for all 12,000 rows.
    csv += "\n" + ProductCsv::encodeRow({"สินค้าร้าน " + std::to_string(i), "885" + std::to_string(2'000'000'000 + i),
                                         std::to_string(10 + i % 90), "5", "หมวด " + std::to_string(i % 50), "ชิ้น",
                                         std::to_string(i % 30), i % 2 ? "1" : "0"});
  }
  // The checksum is taken over the plain CSV, not the compressed bytes, and the row count leaves
  // out the heading: 12,000 for a text of 12,001 lines. The store id is the same one the device is
  // opened with below.
  const Json document = {{"storeId", buildSettings().partnerShopCode},
                         {"schema", "catalog_seed_v1"},
                         {"gzipBase64", base64Encode(gzipCompress(csv))},
                         {"csvSha256", sha256Hex(csv)},
                         {"rowCount", kPartnerRows}};
  for (auto _ : state) {
    fs::create_directories(folder);
    {
      CentralDevice device(folder, buildSettings().partnerShopCode);
      // This and the objects that follow are declared after the device they borrow from, so they
      // are destroyed before it. Keep them in that order, since the later ones also take the
      // earlier ones.
      ShopProductPatchStore patches(device.services(), device.durable, device.preferences);
      ShopShelfOrderStore shelves(device.services(), device.preferences);
      ShopCategoryOrderStore categories(device.services(), device.preferences);
      ShelfState shelf(device.catalog, device.session, device.logger, ShelfOrderSaves::of(categories, shelves));
      StockLedger ledger;
      NeverBusyTill idle;
      // The last argument drops any error it is handed, so the run is judged only by whether the
      // catalogue becomes ready.
      TillSchedulerImpl till(device.loop, idle, [](const std::string&, std::exception_ptr) {});
      CatalogBootstrapCoordinator coordinator(device.session);
      CatalogBootstrap bootstrap(CatalogBootstrapContext{device.catalog, ledger, device.session, patches, device.loop,
                                                         device.clock, device.logger, till});
      KelmoShopSeed seed({.catalog = device.catalog,
                          .ledger = ledger,
                          .session = device.session,
                          .shelf = shelf,
                          .bootstrap = bootstrap,
                          .platform = device.platform,
                          .images = device.images,
                          .imageCache = device.imageCache,
                          .preferences = device.preferences,
                          .fence = device.fence,
                          .scheduler = device.loop,
                          .clock = device.clock,
                          .logger = device.logger});
      // Swaps the source of the document for a future that already has its value, so no cloud read
      // is timed while the rest of loadKelmoProductRows still runs. The function is stored in seed
      // and refers back to it, so seed must stay where it is.
      seed.kelmoCatalogRowsLoaderProvider = [&seed, document](std::string storeId) {
        return seed.loadKelmoProductRows([document] { return Future<std::optional<Json>>::value(document); }, storeId);
      };
      device.startTiming();
      const auto start = std::chrono::steady_clock::now();
      // The finished future passed last means the seed has nothing to wait for before it starts.
      device.loop.measure([&] {
        seed.applyKelmoShopSeed(*device.session.value(), coordinator.begin(device.session.value()),
                                Future<void>::done());
      });
      // There is no future to wait on here; the end is seen from the catalogue's ready flag,
      // checked as the loop runs.
      if (!device.turnUntil([&] { return device.catalog.catalogReadyProvider.value(); })) {
        state.SkipWithError("the partner seed never became ready");
        break;
      }
      state.counters["partner_wall_ms"] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // Two more seconds for work that goes on after the catalogue is ready. It counts towards the
      // longest turn and the busy time, but not towards partner_wall_ms, which is already set.
      device.turnUntil([] { return false; }, std::chrono::seconds(2));
      device.report(state, "partner seed", "partner");
      // Shows how many products the seed left in the index, to be held against the 12,000 rows
      // that went in.
      state.counters["partner_products"] = double(device.catalog.catalogIndexProvider().length());
    }
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_PartnerSeed)->Iterations(1)->Unit(benchmark::kMillisecond);
// As with the central catalogue, only the longest turn in wall time has a target. The CPU entry
// beside it helps to tell a turn that worked from one that waited.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PartnerSeed/iterations:1", .label = "partner seed 12k: longest turn",
                      .counter = "partner_longest_turn_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PartnerSeed/iterations:1", .label = "partner seed 12k: longest turn, thread CPU",
                      .counter = "partner_longest_turn_cpu_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PartnerSeed/iterations:1", .label = "partner seed 12k: wall time to ready",
                      .counter = "partner_wall_ms", .unit = "ms");

}  // namespace
}  // namespace tamberlo
