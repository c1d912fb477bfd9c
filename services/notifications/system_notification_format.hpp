#pragma once

#include <string>

#include "domain/models/shop/shop_notification.hpp"

namespace tamberlo {

// The trimmed title, or the type's label when it is blank.
std::string shopSystemNotificationTitle(const ShopNotification& notification);
// The type's label, the actor, the receipt, the body and the amount in baht,
// those that are not blank, joined with " · ".
std::string shopSystemNotificationBody(const ShopNotification& notification);

}  // namespace tamberlo
