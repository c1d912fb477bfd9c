#pragma once

#include <functional>
#include <optional>

#include "domain/models/staff/store_session.hpp"
#include "services/notifications/notification_store.hpp"
#include "services/notifications/shop_notification_log.hpp"

namespace tamberlo {

// Logs into the notification store, filling the shop and the actor from the
// session. Returns at once; the store's work is not awaited and its errors
// are dropped.
class StoreNotificationLog : public ShopNotificationLog {
 public:
  using SessionReader = std::function<std::optional<StoreSession>()>;
  using StoreReader = std::function<NotificationStore&()>;

  StoreNotificationLog(SessionReader session, StoreReader store)
      : session_(std::move(session)), store_(std::move(store)) {}

  void logShopNotification(const std::string& body, const std::string& title, ShopNotificationType type,
                           const ShopNotificationOptions& options = {}) override;

 private:
  SessionReader session_;
  StoreReader store_;
};

// A staff member entered with a PIN.
void logStaffClockIn(ShopNotificationLog& log, bool isAdmin, const std::string& staffName, const std::string& storeId);
// A staff member signed out of the back office.
void logStaffClockOut(ShopNotificationLog& log, const std::string& staffName, const std::string& storeId);

}  // namespace tamberlo
