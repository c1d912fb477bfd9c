#pragma once

#include <functional>

#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// What a store's cloud calls go through: the documents, the retry wrapper,
// the device-only scope and the write fence, and the start-up's answers on
// the client and App Check.
struct StoreCloud {
  CloudDocuments& documents;
  CloudRetry& retry;
  LocalShopCloudScope& scope;
  AccountDeletionLocalFence& fence;
  const Clock& clock;
  Logger& logger;
  // Whether a cloud client exists on this device.
  std::function<bool()> appExists;
  // Awaited before cloud calls; its answer is advisory.
  std::function<Future<bool>()> ensureAppCheckReady;
  // One credential refresh for calls that may meet permission errors.
  std::function<Future<bool>()> refreshAccess;
};

}  // namespace tamberlo
