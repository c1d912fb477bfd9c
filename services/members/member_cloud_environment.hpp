#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "core/cloud/cloud_retry.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// What the member cloud calls use of the cloud and the shell.
struct MemberCloudEnvironment {
  CloudDocuments& documents;
  CloudRetry& retry;
  LocalShopCloudScope& scope;
  Scheduler& scheduler;
  Clock& clock;
  Logger& logger;
  // Whether the cloud client has been initialised.
  std::function<bool()> cloudAvailable;
  // Awaited before the first cloud access; its answer is advisory.
  std::function<Future<bool>()> ensureAppCheckReady;
};

}  // namespace tamberlo
