#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/promotions/receipt_coupon_settings.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"
#include "services/settings/till_station_timeline.hpp"

namespace tamberlo {

class BeamBoltApi;
class InventoryAlerts;
class ReceiptCouponStore;
class SaleCloudSync;
class TillStationStore;

// What a sale completion reaches beyond the till's own holders: the card
// terminal's pending attempt, the station, the receipt coupons, the receipt
// upload, the cloud scope and the low-stock alerts.
struct TillSaleServices {
  std::function<Future<std::optional<nlohmann::ordered_json>>(std::string storeId)> pendingBoltAttempt;
  // The station claim for the shop; loadStation is the one stored here.
  std::function<Future<int>(std::string storeId)> ensureStation;
  std::function<Future<int>()> loadStation;
  // The numbers this device has sold under, and since when.
  std::function<TillStationTimeline()> stationTimeline;
  std::function<Future<ReceiptCouponSettings>(std::string storeId)> couponSettingsLocal;
  // The device's rule, then the cloud's copy.
  std::function<Future<ReceiptCouponSettings>(std::string storeId)> couponSettings;
  std::function<Future<IssuedCoupon>(DateTime issuedAt, std::optional<std::string> memberId, std::string receiptNo,
                                     std::string saleId, ReceiptCouponSettings settings, std::string storeId)>
      issueCoupon;
  std::function<Future<void>(DateTime at, std::string code, std::string saleId, std::string storeId)>
      markCouponRedeemed;
  // Whether the receipt was written to the cloud.
  std::function<Future<bool>(Sale sale)> pushSale;
  std::function<Future<void>(std::vector<std::string> productIds)> checkLowStock;
  LocalShopCloudScope* scope = nullptr;

  // Calls through the services, which must outlive the result.
  static TillSaleServices of(BeamBoltApi& beamBolt, TillStationStore& stations, ReceiptCouponStore& coupons,
                             SaleCloudSync& sales, LocalShopCloudScope& scope, InventoryAlerts& alerts);
};

}  // namespace tamberlo
