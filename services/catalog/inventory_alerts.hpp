#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/catalog/product.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

// What the alerts read of the application's state and write to.
struct InventoryAlertContext {
  std::function<std::optional<StoreSession>()> session;
  std::function<const CatalogIndex*()> catalog;
  std::function<const StockLedger*()> stock;
  ShopNotificationLog& notifications;
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  const Clock& clock;
  Logger& logger;
};

// Low-stock, near-expiry and new-product alerts in the shop's notification
// log. Low-stock and near-expiry alerts are written at most once per product,
// kind and device day, through one claim record per shop. Nothing here fails
// its caller.
class InventoryAlerts {
 public:
  static constexpr double kLowStockLevel = 5;
  static constexpr int kNearExpiryDays = 30;

  explicit InventoryAlerts(InventoryAlertContext context) : context_(std::move(context)) {}

  // Store ids below: the given one trimmed, else the session's; none: nothing.
  Future<void> scanInventoryAlerts(const std::string& storeId = "");
  Future<void> checkAndLogLowStock(const std::vector<std::string>& productIds, const std::string& storeId = "");
  Future<void> scanAndLogNearExpiry(const std::string& storeId = "");
  void logNewProductNotification(const Product& product);

  // Calendar days from now's date to the expiry date, in local time; none
  // without an expiry date.
  static std::optional<int> productDaysUntilExpiry(const Product& product, const DateTime& now);
  static bool productIsNearExpiry(const Product& product, const DateTime& now);

  // Whether the alert may be written now; records the claim when it may.
  Future<bool> claimDedupe(const std::string& kind, const std::string& productId, const std::string& storeId,
                           std::optional<DateTime> at = std::nullopt);

  // yyyyMMdd of the instant in the device's local time.
  static std::string dayKey(const DateTime& instant);
  // 3 with unit "ขวด" gives "3 ขวด"; 2.5 without unit "2.50 ชิ้น".
  static std::string quantityLabel(double quantity, const std::string& unit);
  // "หมดอายุแล้ว 3 วัน", "หมดอายุวันนี้", "เหลือ 30 วัน".
  static std::string daysText(int days);
  // "5 มี.ค. 2026".
  static std::string thaiDay(const DateTime& date);
  // 1200 gives "1200", 1200.5 gives "1,200.50".
  static std::string priceText(double price);

 private:
  std::string shopIdFor(const std::string& storeId) const;
  double stockOf(const Product& product) const;
  bool isLowStock(const Product& product) const;
  std::vector<Product> catalogueProducts() const;
  Future<void> checkLowStockFor(const std::vector<std::string>& productIds, const std::string& shopId);
  Future<void> nearExpiryFor(const std::string& shopId);
  Future<bool> claim(const std::string& kind, const std::string& productId, const std::string& storeId,
                     const DateTime& at);

  InventoryAlertContext context_;
};

}  // namespace tamberlo
