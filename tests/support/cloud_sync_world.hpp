#pragma once

#include <filesystem>
#include <memory>

#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/time/clock.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

// One till's side of a shared embedded cloud: its own client (with its
// faults), started cloud app, scope and fence markers under its own folder,
// and a cloud retry without jitter (back-offs take half their nominal time).
struct CloudTill {
  CloudTill(Scheduler& loop, EmbeddedCloudStore& store, Clock& clock, Logger& logger,
            const std::filesystem::path& folder)
      : loop(loop),
        clock(clock),
        logger(logger),
        client(store),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope),
        retry(loop, logger, scope, [] { return 0.0; }) {
    app.initialize({});
  }

  CloudSyncServices services() {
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

  Scheduler& loop;
  Clock& clock;
  Logger& logger;
  EmbeddedCloudClient client;
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  CloudRetry retry;
};

// Virtual time, a fixed local clock, one embedded cloud and one till on it.
struct CloudSyncWorld {
  // Runs the loop until the future is done or a minute of virtual time has
  // gone by, and answers the future.
  template <class T>
  Future<T> settle(Future<T> future) {
    advanceWithWorkers(loop, std::chrono::milliseconds(100), 600, [&future] { return future.isDone(); });
    return future;
  }

  TempFolder temp;
  ManualScheduler loop;
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 1, 10, 0, 0)};
  EmbeddedCloudStore store{loop};
  CloudTill till{loop, store, clock, logger, temp.path() / "till"};
};

}  // namespace tamberlo::testing
