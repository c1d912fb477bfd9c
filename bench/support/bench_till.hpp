/*
 * Composes a till's services over an embedded cloud and makes the products to sell on it. The loop
 * type and the preference store are template parameters, so the same wiring serves plain virtual
 * time, a timed loop, or preferences on disk. The constructor builds the members in declaration
 * order, then initialises the cloud app, attaches the store cloud to the hub and sets the session
 * last. The catalogue is made separately and is not loaded by the till; its products carry the
 * same shop id as the session.
 */
#pragma once
// One till on an embedded cloud, as the app composes it, and a catalogue of
// 200 products, for the benchmarks of the till's screens and cart.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo::bench {

namespace fs = std::filesystem;
inline constexpr const char* kShop = "0812223333";
inline constexpr int kLines = 200;

// The store a bench till keeps its preferences in: in memory, or in a file
// of the bench's folder, opened as the app opens its own.
template <class Store>
std::unique_ptr<Store> openBenchStore(const fs::path& folder, Logger& logger) {
  // Chosen at compile time because the two kinds of store take different constructor arguments;
  // the branch not taken is never instantiated. Without SqlitePreferences the folder and logger go
  // unused.
  if constexpr (std::is_same_v<Store, SqlitePreferences>) {
    return std::make_unique<Store>((folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
                                   pref_keys::storeHeldRowPrefixes());
  } else {
    return std::make_unique<Store>();
  }
}

// One till on an embedded cloud, as the app composes it, on virtual time;
// a bench that times each turn of the loop gives its own `Loop`.
template <class Loop, class Store = MemoryPreferences>
struct BasicBenchTill {
  // The loop, clock, logger, cloud store and app are missing from this list but are built in their
  // declared places, so the logger exists before openBenchStore uses it and the loop before the
  // cloud store. Moving a member can break that without a change here.
  explicit BasicBenchTill(const fs::path& folder)
      : store(openBenchStore<Store>(folder, logger)),
        preferences(*store),
        client(cloudStore),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope, loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        listSync(CloudSyncServices{.cloud = client.kit(),
                                   .app = app,
                                   .retry = retry,
                                   .access = access,
                                   .appCheck = startup,
                                   .scope = scope,
                                   .fence = fence,
                                   .scheduler = loop,
                                   .clock = clock,
                                   .logger = logger}),
        hub(preferences, fence, loop, clock, logger) {
    // Startup and access were built around an app not yet initialised; this comes before the hub
    // is given anything that reaches the cloud.
    app.initialize({});
    // Shares retry, scope and fence with listSync. The app check and the access refresh complete
    // at once with false, so neither waits on the loop.
    hub.attachStoreCloud(StoreCloud{.documents = client.documents(),
                                    .retry = retry,
                                    .scope = scope,
                                    .fence = fence,
                                    .clock = clock,
                                    .logger = logger,
                                    .appExists = [] { return true; },
                                    .ensureAppCheckReady = [] { return Future<bool>::value(false); },
                                    .refreshAccess = [] { return Future<bool>::value(false); }},
                         listSync, [] { return nullptr; });
    // Set after the store cloud is attached, so whatever watches the session finds the cloud in
    // place when the owner signs in.
    hub.sessionProvider.set(StoreSession{
        .storeId = kShop, .storeName = "ร้าน", .staffId = "st_1", .staffName = "แก้ว", .staffRole = StaffRole::owner});
  }

  Loop loop;
  // Built apart from the loop: advancing the loop's virtual time does not move this clock.
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  std::unique_ptr<Store> store;
  // Refers to what the store pointer owns, so the pointer must not be reset or replaced while the
  // till lives.
  Store& preferences;
  EmbeddedCloudStore cloudStore{loop};
  EmbeddedCloudClient client;
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  CloudRetry retry;
  ShopCloudSync listSync;
  // Declared last, so it is destroyed first, while the loop, preferences, fence and list sync it
  // was built with still exist.
  ShopServicesComposition hub;
};
using BenchTill = BasicBenchTill<ManualScheduler>;

// 200 products over 8 categories, some with promotion prices or tiers.
inline std::vector<Product> catalogue() {
  std::vector<Product> products;
  for (int i = 0; i < kLines; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = kShop;
    p.name = "สินค้า " + std::to_string(i);
    // Prices run from 5 to 61 in steps of 3.5 and repeat every 17 products: product 18 has 18 % 17
    // = 1 and costs 8.5.
    p.price = 5.0 + (i % 17) * 3.5;
    // Distinct thirteen-digit codes, the last being 8850000000199; the LL suffix keeps the sum in
    // a 64-bit type.
    p.barcodes = {std::to_string(8850000000000LL + i)};
    // Gives 25 products to each of c_0 to c_7, the same ids that benchPromotions scopes its
    // category rules to.
    p.categoryId = "c_" + std::to_string(i % 8);
    p.hasVat = i % 5 != 0;
    p.enablePromo = i % 6 == 0;
    // Set on every product, but enablePromo is on only for every sixth. The lowest price is 5, so
    // this stays at 4 or more.
    p.promoPrice = p.price - 1;
    // Multiples of 18 have both a promotion and tiers: product 18, at 8.5, has a promotion price
    // of 7.5 and tiers of 8 from one piece and 7.5 from three.
    if (i % 9 == 0) p.wholesaleTiers = {{.minQty = 1, .price = p.price - 0.5}, {.minQty = 3, .price = p.price - 1}};
    products.push_back(std::move(p));
  }
  return products;
}

}  // namespace tamberlo::bench
