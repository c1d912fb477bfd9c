#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/stores/store_cloud.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::testing {

// One device of a shop: its own preferences, markers, fence and cloud
// client, over the embedded cloud its world shares.
struct StoreDevice {
  StoreDevice(const std::filesystem::path& folder, EmbeddedCloudStore& store, ManualScheduler& loop, Clock& clock)
      : till(loop, store, clock, logger, folder),
        scope(till.scope),
        fence(till.fence),
        client(till.client),
        retry(till.retry),
        cloud{.documents = client.documents(),
              .retry = retry,
              .scope = scope,
              .fence = fence,
              .clock = clock,
              .logger = logger,
              .appExists = [] { return true; },
              .ensureAppCheckReady = [] { return Future<bool>::value(false); },
              .refreshAccess = [] { return Future<bool>::value(false); }},
        listSync(till.services()) {}

  MemoryPreferences preferences;
  MemoryLogger logger;
  CloudTill till;
  LocalShopCloudScope& scope;
  AccountDeletionLocalFence& fence;
  EmbeddedCloudClient& client;
  CloudRetry& retry;
  StoreCloud cloud;
  ShopCloudSync listSync;
};

// The write fence alone, with its markers in a folder of its own.
struct AccountDeletionFenceWorld {
  AccountDeletionFenceWorld()
      : fenceStorage(AppSupportDirectory(temp.path()), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(temp.path()), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope) {}
  TempFolder temp;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
};

// Two devices on one embedded cloud, on virtual time and a fixed clock.
struct StoreWorld {
  StoreWorld() : a(temp.path() / "a", cloud, loop, clock), b(temp.path() / "b", cloud, loop, clock) {}

  // Runs the loop until the future is done and answers its value.
  template <class T>
  T settle(const Future<T>& future) {
    for (int i = 0; i < 200 && !future.isDone(); ++i) {
      loop.advance(std::chrono::milliseconds(500));
      // What workers still owe the loop is posted before the next round.
      if (!future.isDone()) waitForBackgroundWork(&loop);
    }
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }

  nlohmann::ordered_json document(const std::string& path) const { return testing::cloudDocument(cloud, path); }
  void putDocument(const std::string& path, const nlohmann::ordered_json& data) {
    testing::putCloudDocument(cloud, path, data);
  }

  TempFolder temp;
  ManualScheduler loop;
  FixedClock clock{DateTime::local(2026, 3, 10, 9, 0, 0)};
  EmbeddedCloudStore cloud{loop};
  StoreDevice a;
  StoreDevice b;
};

}  // namespace tamberlo::testing
