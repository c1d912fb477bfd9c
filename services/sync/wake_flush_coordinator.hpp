#pragma once

#include <chrono>
#include <functional>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// Uploads what is still unsynced when the till wakes or comes back online,
// as background jobs of the till scheduler.
class WakeFlushCoordinator {
 public:
  static constexpr const char* kFlushLabel = "wake.flush_sales";
  static constexpr const char* kHeavyCatalogLabel = "wake.heavy_catalog";
  static constexpr std::chrono::milliseconds kFlushRetry{500};
  static constexpr std::chrono::milliseconds kHeavyCatalogDelay{2000};
  static constexpr std::chrono::milliseconds kHeavyCatalogRetry{2000};

  // True when the receipt was uploaded.
  using Upload = std::function<Future<bool>(const Sale&)>;

  // Everything given must outlive the jobs; the coordinator itself need not.
  WakeFlushCoordinator(TillScheduler& scheduler, MemorySaleQueue& queue, LocalShopCloudScope& scope, Upload upload);

  // Schedules the wake jobs and returns at once.
  void onOnlineOrWake();

 private:
  // A failure ends the run; its retry starts again from the first pending sale.
  static Future<void> flushSales(MemorySaleQueue& queue, LocalShopCloudScope& scope, const Upload& upload);

  TillScheduler& scheduler_;
  MemorySaleQueue& queue_;
  LocalShopCloudScope& scope_;
  Upload upload_;
};

}  // namespace tamberlo
