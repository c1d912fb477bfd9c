/*
 * Binds the functions a sale completion calls to the concrete services behind them. The completion
 * sees only the function fields, so it needs none of the headers included here, and other
 * functions can be put in their place. Each call is passed straight on and the service's own
 * future is returned, so errors and timing are the service's.
 */
#include "features/hub/till_sale_services.hpp"

#include "services/catalog/inventory_alerts.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/sync/sale_cloud_sync.hpp"

namespace tamberlo {

// The lambdas capture the services by reference and `scope` is kept as a plain pointer. Nothing is
// owned here, so copies of the result point to the same services.
TillSaleServices TillSaleServices::of(BeamBoltApi& beamBolt, TillStationStore& stations, ReceiptCouponStore& coupons,
                                      SaleCloudSync& sales, LocalShopCloudScope& scope, InventoryAlerts& alerts) {
  // Designated initializers must follow the order in which the struct declares its fields; a new
  // field goes in the matching place in both.
  return {
      .pendingBoltAttempt = [&beamBolt](std::string storeId) { return beamBolt.pending(storeId); },
      .ensureStation = [&stations](std::string storeId) { return stations.ensureForStore(std::move(storeId)); },
      .loadStation = [&stations] { return stations.load(); },
      .stationTimeline = [&stations] { return stations.timeline(); },
      .couponSettingsLocal = [&coupons](std::string storeId) { return coupons.loadSettingsLocal(std::move(storeId)); },
      .couponSettings = [&coupons](std::string storeId) { return coupons.loadSettings(std::move(storeId)); },
      .issueCoupon =
          [&coupons](DateTime issuedAt, std::optional<std::string> memberId, std::string receiptNo, std::string saleId,
                     ReceiptCouponSettings settings, std::string storeId) {
            // Receipt number, sale id and shop id are all strings, so a swapped pair would still
            // compile; keep the order the store expects.
            return coupons.issue(issuedAt, std::move(memberId), std::move(receiptNo), std::move(saleId), settings,
                                 std::move(storeId));
          },
      .markCouponRedeemed =
          [&coupons](DateTime at, std::string code, std::string saleId, std::string storeId) {
            // The same care applies here to the code, the sale id and the shop id.
            return coupons.markRedeemed(at, std::move(code), std::move(saleId), std::move(storeId));
          },
      .pushSale = [&sales](Sale sale) { return sales.push(std::move(sale)); },
      .checkLowStock =
          [&alerts](std::vector<std::string> productIds) { return alerts.checkAndLogLowStock(productIds); },
      .scope = &scope,
  };
}

}  // namespace tamberlo
