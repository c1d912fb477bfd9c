#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shop/shop_notification.hpp"

namespace tamberlo {

inline constexpr int kShopNotificationTypeCount = 10;

// The chip label of a type on the notifications page.
const char* notificationTypeLabel(ShopNotificationType type);

// What the notifications page shows of the log for one shop and one chosen
// type (none: every type); counted afresh on every build.
struct NotificationLogView {
  std::vector<ShopNotification> shop;
  std::vector<ShopNotification> shown;
  int unread = 0;
  std::array<int, kShopNotificationTypeCount> unreadByType{};
  int shownUnread = 0;
};

// An empty shop id keeps every notification; otherwise the shop's own and
// those logged without a shop.
NotificationLogView notificationLogView(const std::vector<ShopNotification>& items, const std::string& shopId,
                                        std::optional<ShopNotificationType> selected);

}  // namespace tamberlo
