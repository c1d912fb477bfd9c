/*
 * Reduces the log to one shop and type in a single pass, counting unread items by type before the
 * type filter, so the chip counts do not change with the chosen chip.
 */
#include "features/admin/notifications/notification_log_view.hpp"

#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

const char* notificationTypeLabel(ShopNotificationType type) {
  static constexpr std::array<const char*, kShopNotificationTypeCount> kNotificationChipLabels{
      "ยกเลิกใบเสร็จ",  "เปิด - ปิด กะ", "เข้า - ออกงาน",   "ชำระเงินเซนต์",   "ปรับราคา",
      "ปรับจำนวนสต็อก", "เบิกสินค้า",     "สินค้าใกล้หมดสต็อก", "สินค้าใกล้หมดอายุ", "เพิ่มสินค้าใหม่"};
  // Labels follow the enum's numeric order; at() throws for a value outside the table.
  return kNotificationChipLabels.at(static_cast<size_t>(type));
}

NotificationLogView notificationLogView(const std::vector<ShopNotification>& items, const std::string& shopId,
                                        std::optional<ShopNotificationType> selected) {
  NotificationLogView view;
  const std::string shop = normalizePhone(shopId);
  for (const ShopNotification& item : items) {
    const std::string owner = normalizePhone(item.storeId);
    // An item is dropped only when both normalised ids are non-empty and differ.
    if (!shop.empty() && !owner.empty() && owner != shop) continue;
    view.shop.push_back(item);
    if (!item.read) {
      ++view.unread;
      ++view.unreadByType.at(static_cast<size_t>(item.type));
    }
    if (selected && item.type != *selected) continue;
    view.shown.push_back(item);
    if (!item.read) ++view.shownUnread;
  }
  return view;
}

}  // namespace tamberlo
