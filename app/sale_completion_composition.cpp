/*
 * Wires receipt upload and stock alerts to the shop's hub and hands them out as one bundle for the
 * till. Both the bundle and the wake-up flush use the same uploader, so a sale takes one upload
 * path however it is triggered.
 */
#include "app/sale_completion_composition.hpp"

#include "services/returns/sync_managed_sale_stock.hpp"
#include "services/sync/wake_flush_coordinator.hpp"

namespace tamberlo {

// The session, catalogue and stock are passed as functions, so each call reads the hub's current
// state instead of a snapshot from construction. They refer to the hub itself, which must outlive
// the alerts.
SaleCompletionComposition::SaleCompletionComposition(Parts parts)
    : parts_(parts),
      saleCloud_(parts.cloud, [cloud = parts.cloud](const Sale& sale) { return syncManagedSaleStock(cloud, sale); }),
      alerts_(InventoryAlertContext{
          .session = [&hub = parts.hub] { return hub.sessionProvider.value(); },
          .catalog = [&hub = parts.hub]() -> const CatalogIndex* { return &hub.catalog.catalogIndexProvider(); },
          .stock = [&hub = parts.hub]() -> const StockLedger* { return &hub.stockLedgerProvider(); },
          .notifications = parts.hub.shopNotificationLogProvider(),
          .preferences = parts.preferences,
          .fence = parts.cloud.fence,
          .clock = parts.cloud.clock,
          .logger = parts.cloud.logger}) {}

TillSaleServices SaleCompletionComposition::services() {
  return TillSaleServices::of(parts_.beamBolt, parts_.stations, parts_.coupons, saleCloud_, parts_.cloud.scope,
                              alerts_);
}

void SaleCompletionComposition::flushOnWake() {
  WakeFlushCoordinator(parts_.hub.tillSchedulerProvider(), parts_.hub.saleQueueProvider(), parts_.cloud.scope,
                       [this](const Sale& sale) { return saleCloud_.push(sale); })
      .onOnlineOrWake();
}

}  // namespace tamberlo
