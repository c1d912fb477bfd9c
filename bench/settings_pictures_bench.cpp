/*
 * Times saving shop settings that carry six pictures and a logo, looking for the longest turn in
 * which the save holds the loop. Each run builds a whole till on a temporary folder, with SQLite
 * preferences, an embedded cloud on a worker thread and the stores the save writes through. Five
 * saves are posted to the loop one after another, and after each the loop is stepped on so that
 * the cloud push behind it is measured as well. The worst turn of all saves and the slowest save
 * become the counters.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/shop_services_composition.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "services/settings/line_token_vault.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/shop_profile_store.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPicturesShop = "0812223333";
constexpr size_t kPictureBytes = 81920;  // the pictures page's compression target
constexpr size_t kLogoBytes = 200 * 1024;
// One save carries 6 x 81,920 bytes of pictures and 204,800 of logo, 696,320 bytes in all.
constexpr int kPictures = 6;
constexpr int kSaves = 5;

// Has to match the name the benchmark is reported under, with the suffix that Iterations(1) adds.
constexpr const char* kPicturesRun = "BM_PersistSixPicturesAndALogo/iterations:1";
TAMBERLO_BENCH_TARGET(.benchmark = kPicturesRun, .label = "longest loop turn of a save with 6 pictures and a logo",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = kPicturesRun, .label = "its thread CPU time", .counter = "longest_turn_cpu_ms",
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = kPicturesRun, .label = "slowest save until stored, wall", .counter = "save_ms",
                      .unit = "ms");

// Bytes that do not compress, as a JPEG's do not.
ShopSettings::Bytes noise(size_t size, unsigned seed) {
  // The standard fixes what mt19937 yields for a seed, so a seed gives the same bytes on each run.
  // The cast keeps the low 8 bits of each 32-bit draw.
  std::mt19937 random(seed);
  ShopSettings::Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The program's shop settings on one till: its SQLite preferences, fence
// markers written on a worker, the embedded cloud on its own file and the
// stores the settings save writes through, all on the timed loop.
struct PicturesTill {
  // The folder has to exist already, as the databases go into it. The body runs once all members
  // are built: it initialises the cloud app, signs in the owner and sets the flag that the
  // hydration's isShopOwner callback reads. Saving the session completes at once without storing
  // it.
  explicit PicturesTill(const fs::path& folder)
      : preferences((folder / "preferences.sqlite").string(), logger),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes, loop),
        fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes, loop),
        scope(scopeStorage),
        fence(fenceStorage, scope, loop),
        cloudStore(loop, (folder / "cloud.sqlite").string(), EmbeddedStoreThread::Worker),
        client(cloudStore),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        protector(AppSupportDirectory(folder)),
        tokens(preferences, fence, protector, logger),
        profiles(preferences, cloud(), tokens),
        printers(preferences, fence, deviceScope, logger),
        stations(preferences, cloud()),
        delivery(preferences, cloud()),
        hub(preferences, fence, loop, clock, logger),
        hydration({.session = hub.sessionProvider,
                   .settings = hub.shopSettingsProvider,
                   .isShopOwner = [this] { return hub.isShopOwnerProvider().value(); },
                   .customerDisplay = [this] { return &hub.customerDisplayBridgeProvider(); }},
                  {.profiles = profiles,
                   .printers = printers,
                   .stations = stations,
                   .delivery = delivery,
                   .staff = [this] { return &hub.staffStoreProvider(); },
                   .accounts = [] { return nullptr; },
                   .saveSession = [](StoreSession) { return Future<void>::done(); },
                   .logger = logger}) {
    app.initialize({});
    hub.sessionProvider.set(StoreSession{.storeId = kPicturesShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .isAdmin = true,
                                         .staffRole = StaffRole::owner});
    hub.isShopOwnerProvider().set(true);
  }

  // Called from the constructor's initialiser list for the profiles, stations and delivery, so it
  // may use only members declared above those stores; one from below, such as the hub, would not
  // be built yet.
  CloudSyncServices cloud() {
    return {.cloud = client.kit(),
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

  // Members are built in this order, whatever the initialiser list says, and destroyed in reverse.
  // The loop stands first since the cloud, the fence and the hub are given it, and the hydration
  // last since it is given the hub's providers and the stores.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 12, 15, 10, 0, 0)};
  MemoryLogger logger;
  SqlitePreferences preferences;
  FileAccountDeletionFenceStorage scopeStorage;
  FileAccountDeletionFenceStorage fenceStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  EmbeddedCloudStore cloudStore;
  EmbeddedCloudClient client;
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  CloudRetry retry;
  DeviceSettingsScope deviceScope;
  SecretProtector protector;
  LineTokenVault tokens;
  ShopProfileStore profiles;
  ShopPrinterSettingsStore printers;
  TillStationStore stations;
  DeliverySettingsStore delivery;
  ShopServicesComposition hub;
  ShopSettingsHydration hydration;
};

// The pictures page's save: six pictures at the compression target and the
// shop's logo, stored on the device and pushed to the shop's profile.
void BM_PersistSixPicturesAndALogo(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_pictures_bench_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (auto _ : state) {
    // Lives inside the iteration, so it is destroyed before the folder is removed.
    PicturesTill till(folder);
    ShopSettings settings = till.hub.shopSettingsProvider.value();
    settings.storeId = kPicturesShop;
    settings.shopName = "ร้านป้าแดง";
    settings.logoBytes = noise(kLogoBytes, 7);
    double longestMs = 0;
    double longestCpuMs = 0;
    double saveMs = 0;
    std::string longestTask;
    for (int save = 0; save < kSaves; ++save) {
      settings.customerDisplayImages.clear();
      // New bytes for each save, so that no save repeats the last one's pictures: save 0 uses
      // seeds 0 to 5, save 1 uses 10 to 15. The logo's seed 7 falls between them.
      for (int i = 0; i < kPictures; ++i) settings.customerDisplayImages.push_back(noise(kPictureBytes, save * 10 + i));
      // Only the first save brings a new logo; the others carry the same bytes and say so.
      const bool logoChanged = save == 0;
      till.loop.takeLongestTurn();
      // Empty until the posted turn has run, which is why the wait below tests it before asking
      // whether it is done.
      std::optional<Future<bool>> saved;
      const auto start = std::chrono::steady_clock::now();
      // The save starts in a turn of the loop, as the page's tap does.
      till.loop.post([&] { saved = till.hydration.persistShopSettings(settings, logoChanged); });
      till.loop.runUntil([&] { return saved && saved->isDone(); }, std::chrono::minutes(1));
      // Counted from the post, so waiting for the loop to reach the task is included; the steps
      // for the cloud push are not.
      saveMs =
          std::max(saveMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // The cloud push behind it, and its write.
      for (int i = 0; i < 20; ++i) {
        // Twenty steps of 100 ms move the loop on by 2 seconds. The condition is never true, so
        // each wait runs to its limit of 20 ms, which gives the worker threads time to answer.
        till.loop.advance(std::chrono::milliseconds(100));
        till.loop.runUntil([] { return false; }, std::chrono::milliseconds(20));
      }
      // get() comes last, once the save is known to have finished without an error; a save that
      // returns false fails the run too.
      if (!saved || !saved->isDone() || saved->hasError() || !saved->get()) state.SkipWithError("the save failed");
      const bench::LoopTurn longest = till.loop.takeLongestTurn();
      // All three values come from the same turn, so the CPU time is that of the longest turn by
      // the clock and not the highest CPU time seen.
      if (longest.wallMs > longestMs) {
        longestMs = longest.wallMs;
        longestCpuMs = longest.cpuMs;
        longestTask = longest.task;
      }
    }
    state.counters["longest_turn_ms"] = longestMs;
    state.counters["longest_turn_cpu_ms"] = longestCpuMs;
    state.counters["save_ms"] = saveMs;
    state.SetLabel(longestTask);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PersistSixPicturesAndALogo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
