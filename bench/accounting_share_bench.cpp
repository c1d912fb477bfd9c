/*
 * Measures creating and unlocking a password-protected accounting share of one month's sales, on a
 * simulated device whose preferences and cloud documents are files. Each pass builds a fresh
 * device, hydrates its share store, creates and publishes a share, then unlocks that same share
 * with the password it was made with. The calls start inside the timed loop's measure, and the
 * device's loop is then turned until their futures finish, so both the starting call and the later
 * turns count. Wall time and the longest turn are taken for each phase, and the bare key
 * derivation is timed separately at the end.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/pbkdf2.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/tax/accounting_share_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr int kShareSales = 8000;
constexpr double kShareLongTurnMs = 16;
constexpr const char* kShareBenchShop = "0812223333";

// Sales lie five minutes apart from 1 March. The last one, index 7,999, comes 39,995 minutes
// later, on 28 March at 18:35, so the whole set fits inside the period the share asks for.
std::vector<SaleRow> monthOfSales() {
  std::vector<SaleRow> sales;
  for (int i = 0; i < kShareSales; ++i) {
    Sale sale;
    sale.id = "s_" + std::to_string(i);
    sale.receiptNo = "R" + std::to_string(100000 + i);
    sale.storeId = kShareBenchShop;
    sale.soldBy = "แก้ว";
    sale.createdAt = DateTime::local(2026, 3, 1).add(std::chrono::minutes(5 * i));
    for (int l = 0; l < 3; ++l) {
      CartLine line;
      line.productId = "p_" + std::to_string(l);
      line.name = "น้ำดื่มตราช้าง 600 มล. แพ็ค " + std::to_string(l);
      line.qty = 1 + l;
      line.unitPrice = 12.5;
      sale.lines.push_back(line);
    }
    // The quantities are 1, 2 and 3 at 12.5 each, so the lines add up to 6 x 12.5 = 75. The sum is
    // written by hand and must follow the lines.
    sale.subtotal = sale.total = 75;
    sales.push_back(std::make_shared<const Sale>(sale));
  }
  return sales;
}

// One device on an embedded cloud, its loop timed; its preferences and the
// cloud's documents are files, the cloud's work on its worker, as the
// program has them.
struct ShareBenchDevice {
  // Members are built in the order they are declared below, not in the order of this list. The
  // loop, clock and logger come first because later members take references to them, and on
  // destruction the store goes first and the loop last.
  explicit ShareBenchDevice(const fs::path& folder)
      : preferences((folder / "preferences.sqlite").string(), logger),
        cloudStore(loop, (folder / "cloud.sqlite").string(), EmbeddedStoreThread::Worker),
        client(cloudStore),
        fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes, loop),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes, loop),
        scope(scopeStorage),
        fence(fenceStorage, scope, loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        store(preferences, fence, loop, clock, logger,
              AccountingShareCloud{client.documents(), retry, scope, [] { return true; }}) {}

  // Turns the loop until the condition holds and returns true, or gives up with false after 300
  // seconds of real time. Each pass moves the loop's own time on by 1 ms, runs what is due, then
  // sleeps 200 microseconds so the worker threads get time to finish. The condition is tested
  // first, so one that already holds returns without running a turn.
  template <class Done>
  bool turnUntil(Done done) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(300)) return false;
      loop.advance(std::chrono::milliseconds(1));
      loop.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 4, 1, 9, 0)};
  MemoryLogger logger;
  SqlitePreferences preferences;
  EmbeddedCloudStore cloudStore;
  EmbeddedCloudClient client;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  CloudRetry retry;
  AccountingShareStore store;
};

void BM_AccountingShare(benchmark::State& state) {
  const auto sales = monthOfSales();
  const fs::path folder = fs::temp_directory_path() / ("tamberlo-share-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
      ShareBenchDevice device(folder);
      // The condition calls hydrate again on each check and stops at the first future that comes
      // back finished.
      device.turnUntil([&] { return device.store.hydrate().isDone(); });
      // Hydration is not part of the share's cost, so its turns are dropped before the create is
      // timed.
      device.loop.takeLongestTurn();
      device.loop.keepTurnsOver(kShareLongTurnMs);
      // The share expires 720 hours, or 30 days, after the fixed clock's time. The period runs to
      // the last second of 31 March so that the final day is included.
      AccountingShareRequest request{.storeId = kShareBenchShop,
                                     .shopName = "ร้าน",
                                     .password = "ab12-cd34",
                                     .sendAt = device.clock.now(),
                                     .expiresAt = device.clock.now().add(std::chrono::hours(720)),
                                     .periodFrom = DateTime::local(2026, 3, 1),
                                     .periodTo = DateTime::local(2026, 3, 31, 23, 59, 59),
                                     .sales = sales};
      const auto start = std::chrono::steady_clock::now();
      Future<AccountingShare> created;
      // The call runs inside measure, so the work create does before it returns counts as a loop
      // turn too.
      device.loop.measure([&] { created = device.store.create(request); });
      // The order matters: the future is read only once it is known to be finished and free of
      // errors. A share that exists but was not published to the cloud also fails the run.
      if (!device.turnUntil([&] { return created.isDone(); }) || created.hasError() || !created.get().cloudPublished) {
        state.SkipWithError("the share was not created and published");
        // SkipWithError does not stop the iteration by itself. The break leaves the loop,
        // destroying the device first, and the folder is then removed below.
        break;
      }
      const std::chrono::duration<double, std::milli> createWall = std::chrono::steady_clock::now() - start;
      state.counters["create_wall_ms"] = createWall.count();
      // Taking the longest turn also starts a new record, so the figure read after the unlock
      // holds none of the create's turns.
      state.counters["create_longest_turn_ms"] = device.loop.takeLongestTurn().wallMs;
      bench::printLongTurns(device.loop, "share create");
      const auto unlockStart = std::chrono::steady_clock::now();
      Future<std::optional<AccountingShareTexts>> opened;
      // The password must be the one in the request above. The result is an optional, and an empty
      // one counts as a share that did not open.
      device.loop.measure([&] { opened = device.store.unlock(created.get(), "ab12-cd34"); });
      if (!device.turnUntil([&] { return opened.isDone(); }) || opened.hasError() || !opened.get()) {
        state.SkipWithError("the share did not open");
        break;
      }
      const std::chrono::duration<double, std::milli> unlockWall = std::chrono::steady_clock::now() - unlockStart;
      state.counters["unlock_wall_ms"] = unlockWall.count();
      state.counters["unlock_longest_turn_ms"] = device.loop.takeLongestTurn().wallMs;
      bench::printLongTurns(device.loop, "share unlock");
      state.counters["sealed_mb"] =
          double(created.get().salesLinesCsv.size() + created.get().salesReceiptsCsv.size()) / 1e6;
      device.turnUntil([] { return true; });
    }
    // The derivation alone, as every create and unlock pays it.
    const auto derive = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        pbkdf2HmacSha256("ab12-cd34", secureRandomBytes(16), AccountingShareSeal::kIterations, 32));
    const std::chrono::duration<double, std::milli> derived = std::chrono::steady_clock::now() - derive;
    state.counters["derive_ms"] = derived.count();
  }
  fs::remove_all(folder);
}

BENCHMARK(BM_AccountingShare)->Iterations(1)->Unit(benchmark::kMillisecond);
// The names and labels are fixed text. Changing kShareSales, the iteration count or the long-turn
// limit means changing the numbers written in these targets too.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AccountingShare/iterations:1",
                      .label = "share of 8,000 sales: longest loop turn of create", .counter = "create_longest_turn_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AccountingShare/iterations:1",
                      .label = "share of 8,000 sales: longest loop turn of unlock", .counter = "unlock_longest_turn_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AccountingShare/iterations:1",
                      .label = "share password: PBKDF2 600,000 iterations", .counter = "derive_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AccountingShare/iterations:1", .label = "share of 8,000 sales: create",
                      .counter = "create_wall_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AccountingShare/iterations:1", .label = "share unlock",
                      .counter = "unlock_wall_ms", .unit = "ms");

}  // namespace
}  // namespace tamberlo
