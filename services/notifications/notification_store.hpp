#pragma once

#include "domain/models/shop/shop_notification.hpp"
#include "services/notifications/system_notification_service.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

struct NewShopNotification {
  std::string storeId;
  ShopNotificationType type = ShopNotificationType::voidReceipt;
  std::string title;
  std::string body;
  std::optional<double> amount;
  std::string actor;
  std::string receiptNo;
};

// The shops' notification log, newest first; each shop keeps its newest
// 500. New entries, and pulled ones this device had not seen that are
// unread and at most 15 minutes old, also go to the operating system.
class NotificationStore : public ListStore<ShopNotification> {
 public:
  static constexpr size_t kCapPerShop = 500;
  static constexpr std::chrono::seconds kFreshForSystem{900};

  NotificationStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                    SystemNotificationService& system, const Clock& clock, Logger& logger);

  // Always now and unread.
  Future<ShopNotification> add(NewShopNotification notification);
  int unreadCount(const std::string& storeId) const;
  Future<void> markRead(std::string id);
  Future<void> markAllRead(std::string storeId);
  // One shop, or every shop for a blank code; the emptied lists are pushed.
  Future<void> clear(std::string storeId = "");
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);

 private:
  SystemNotificationService& system_;
};

}  // namespace tamberlo
