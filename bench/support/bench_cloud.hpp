/*
 * Joins an embedded cloud store, its client and the services that sync through it into one object,
 * built on the loop, clock, logger, scope and fence the caller passes in. Construction runs down
 * the members: the client takes the store, startup and access take the client's app check and
 * auth, and the bundle of services then goes to the list sync. The store cloud is given the same
 * retry, scope and fence as that bundle.
 */
#pragma once
// The cloud side of a benchmark's back-office device: an embedded cloud in
// this process and the sync services over it, on the bench's timed loop.
#include <string>

#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo::bench {

struct BenchCloud {
  // The function given to retry returns 0.0 each time, so it adds no variation between runs. The
  // store cloud's app check and access refresh answer with futures already completed with false.
  BenchCloud(Scheduler& loop, Clock& clock, Logger& logger, LocalShopCloudScope& scope,
             AccountDeletionLocalFence& fence,
             const std::string& databaseFile = ":memory:", EmbeddedStoreThread thread = EmbeddedStoreThread::Loop)
      : cloudStore(loop, databaseFile, thread),
        client(cloudStore),
        startup(app, client.appCheck(), loop, logger, CloudOptions{}),
        access(startup, client.auth(), loop),
        retry(loop, logger, scope, [] { return 0.0; }),
        services{.cloud = client.kit(),
                 .app = app,
                 .retry = retry,
                 .access = access,
                 .appCheck = startup,
                 .scope = scope,
                 .fence = fence,
                 .scheduler = loop,
                 .clock = clock,
                 .logger = logger},
        listSync(services),
        storeCloud{.documents = client.documents(),
                   .retry = retry,
                   .scope = scope,
                   .fence = fence,
                   .clock = clock,
                   .logger = logger,
                   .appExists = [] { return true; },
                   .ensureAppCheckReady = [] { return Future<bool>::value(false); },
                   .refreshAccess = [] { return Future<bool>::value(false); }} {
    app.initialize({});
  }

  EmbeddedCloudStore cloudStore;
  EmbeddedCloudClient client;
  // Absent from the constructor's list but declared above startup, so it is default-built before
  // startup takes it. Keep this order.
  InProcessCloudApp app;
  CloudStartup startup;
  CloudAccessRefresher access;
  CloudRetry retry;
  CloudSyncServices services;
  ShopCloudSync listSync;
  StoreCloud storeCloud;
};

}  // namespace tamberlo::bench
