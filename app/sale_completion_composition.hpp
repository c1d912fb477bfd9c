#pragma once

#include "app/shop_services_composition.hpp"
#include "features/hub/till_sale_services.hpp"
#include "platform/storage/preferences.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/sync/sale_cloud_sync.hpp"

namespace tamberlo {

// The sale completion of the program: the receipt upload and the low-stock
// alerts, with the card terminal, the stations and the coupons, handed to
// the hub's till controller.
class SaleCompletionComposition {
 public:
  struct Parts {
    CloudSyncServices cloud;
    BeamBoltApi& beamBolt;
    TillStationStore& stations;
    ReceiptCouponStore& coupons;
    ShopServicesComposition& hub;
    Preferences& preferences;
  };

  explicit SaleCompletionComposition(Parts parts);

  TillSaleServices services();
  InventoryAlerts& alerts() { return alerts_; }
  SaleCloudSync& saleCloud() { return saleCloud_; }
  // Uploads the unsynced sales when the till wakes or comes back online.
  void flushOnWake();

 private:
  Parts parts_;
  SaleCloudSync saleCloud_;
  InventoryAlerts alerts_;
};

}  // namespace tamberlo
