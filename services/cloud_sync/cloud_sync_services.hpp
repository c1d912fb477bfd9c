#pragma once

#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_app.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_kit.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// What the cloud syncs of the shop's records use, built once by the
// composition root and handed to each sync.
struct CloudSyncServices {
  CloudKit cloud;
  CloudApp& app;  // the cloud is available once it exists
  CloudRetry& retry;
  CloudAccessRefresher& access;
  CloudStartup& appCheck;  // ensureAppCheckReady and its status
  LocalShopCloudScope& scope;
  AccountDeletionLocalFence& fence;
  Scheduler& scheduler;
  Clock& clock;
  Logger& logger;

  bool cloudAvailable() const { return app.exists(); }
  Future<bool> refreshCloudAccess() const { return access.refreshCloudAccess(); }
};

}  // namespace tamberlo
