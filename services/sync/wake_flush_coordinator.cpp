#include "services/sync/wake_flush_coordinator.hpp"

namespace tamberlo {

WakeFlushCoordinator::WakeFlushCoordinator(TillScheduler& scheduler, MemorySaleQueue& queue, LocalShopCloudScope& scope,
                                           Upload upload)
    : scheduler_(scheduler), queue_(queue), scope_(scope), upload_(std::move(upload)) {}

void WakeFlushCoordinator::onOnlineOrWake() {
  scheduler_.scheduleBackground(
      [&queue = queue_, &scope = scope_, upload = upload_] { return flushSales(queue, scope, upload); },
      std::chrono::milliseconds(0), kFlushLabel, {.respectShelf = false, .retry = kFlushRetry});
  // Holds the place of the heavy catalogue work after a wake, behind the shelf.
  scheduler_.scheduleBackground([] { return Future<void>::done(); }, kHeavyCatalogDelay, kHeavyCatalogLabel,
                                {.respectShelf = true, .retry = kHeavyCatalogRetry});
}

Future<void> WakeFlushCoordinator::flushSales(MemorySaleQueue& queue, LocalShopCloudScope& scope, const Upload& given) {
  const Upload upload = given;
  auto reading = queue.pending();
  const std::vector<SaleRow> pending = co_await reading;
  for (const SaleRow& sale : pending) {
    auto checking = scope.isDeviceOnly(sale->storeId);
    const bool deviceOnly = co_await checking;
    if (deviceOnly) continue;
    // The current copy; none for a bill gone or of a shop known to be fenced.
    const SaleRow current = queue.get(sale->id, sale->storeId);
    if (!current || current->cloudSynced) continue;
    auto uploading = upload(*current);
    const bool uploaded = co_await uploading;
    if (uploaded) queue.markSynced(current->id, current->storeId, *current);
  }
}

}  // namespace tamberlo
