#pragma once

#include <optional>
#include <string>

#include "domain/models/shop/shop_notification.hpp"

namespace tamberlo {

// What a caller may add to a notification; blanks fall back to the session.
struct ShopNotificationOptions {
  std::string actor;
  std::optional<double> amount;
  std::string receiptNo;
  std::string storeId;
};

// The shop's notification log as its writers see it. Logging never fails
// its caller: every failure is swallowed.
class ShopNotificationLog {
 public:
  virtual ~ShopNotificationLog() = default;
  virtual void logShopNotification(const std::string& body, const std::string& title, ShopNotificationType type,
                                   const ShopNotificationOptions& options = {}) = 0;
};

}  // namespace tamberlo
