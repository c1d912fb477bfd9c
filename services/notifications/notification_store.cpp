/*
 * Keeps notification rows on top of ListStore, which supplies the rows, the hydration and the
 * persisting and pushing. The changing methods share one path: wait for hydrate, edit the rows in
 * memory, notify listeners, then await the write for the shops touched. A pull instead hands
 * pullShop a callback that picks which applied rows the operating system should show.
 */
#include "services/notifications/notification_store.hpp"

#include <set>

#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

NotificationStore::NotificationStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                                     SystemNotificationService& system, const Clock& clock, Logger& logger)
    : ListStore({.key = std::string(pref_keys::kNotifications),
                 .capPerShop = kCapPerShop,
                 .orderBy = &ShopNotification::createdAt,
                 .document = {"shopNotifications", "items", "notifications", "notifications_v1"}},
                preferences, fence, sync, clock, logger),
      system_(system) {}

Future<ShopNotification> NotificationStore::add(NewShopNotification input) {
  co_await hydrate();
  ShopNotification notification;
  notification.id = newListRowId("n_");
  notification.storeId = normalizePhone(input.storeId);
  notification.type = input.type;
  notification.title = input.title;
  notification.createdAt = clock().now();
  notification.body = input.body;
  notification.amount = input.amount;
  notification.actor = input.actor;
  notification.receiptNo = input.receiptNo;
  // Listeners hear of the row before the write is awaited, so a slow store or cloud does not hold
  // back the display. The system notification is started but not awaited.
  insertRow(notification);
  notify();
  system_.show(notification);
  co_await persistAndPush(notification.storeId);
  co_return notification;
}

int NotificationStore::unreadCount(const std::string& storeId) const {
  int count = 0;
  for (const auto& row : forStore(storeId)) count += row.read ? 0 : 1;
  return count;
}

Future<void> NotificationStore::markRead(std::string id) {
  co_await hydrate();
  auto& list = rows();
  auto it = std::find_if(list.begin(), list.end(), [&](const ShopNotification& row) { return row.id == id; });
  // An unknown id and a row already read both end here, without a notify or a write.
  if (it == list.end() || it->read) co_return;
  *it = it->copyWith({.read = true});
  // Copied out because the rows may change while the write is suspended, which would leave the
  // iterator dangling.
  const std::string shop = it->storeId;
  notify();
  co_await persistAndPush(shop);
}

Future<void> NotificationStore::markAllRead(std::string storeId) {
  co_await hydrate();
  const auto shop = normalizePhone(storeId);
  if (shop.empty()) co_return;
  bool changed = false;
  for (auto& row : rows()) {
    if (!belongsTo(row, shop) || row.read) continue;
    row = row.copyWith({.read = true});
    changed = true;
  }
  // With nothing newly read there is no notify and no push.
  if (!changed) co_return;
  notify();
  co_await persistAndPush(shop);
}

Future<void> NotificationStore::clear(std::string storeId) {
  co_await hydrate();
  // The shops are gathered before the erase, since afterwards no row is left to tell whose lists
  // were emptied.
  std::set<std::string> shops;
  if (!trimWhitespace(storeId).empty()) {
    shops.insert(normalizePhone(storeId));
  } else {
    for (const auto& row : rows()) shops.insert(normalizePhone(row.storeId));
  }
  // Rows without a usable shop code are still erased by a blank-code clear, but there is no shop
  // to push for them.
  shops.erase("");
  std::erase_if(rows(), [&](const ShopNotification& row) {
    return trimWhitespace(storeId).empty() || shops.contains(normalizePhone(row.storeId));
  });
  notify();
  co_await persistAndPushShops(std::vector<std::string>(shops.begin(), shops.end()));
}

Future<ShopCloudSyncResult> NotificationStore::pullFromCloud(std::string storeId) {
  co_await hydrate();
  const auto shop = normalizePhone(storeId);
  // Taken before the pull, so that rows it brings in can be told from those already here.
  std::set<std::string> known;
  for (const auto& row : forStore(shop)) known.insert(row.id);
  auto showNew = [this, known](const std::vector<ShopNotification>& applied) {
    const auto now = clock().now();
    for (const auto& row : applied) {
      if (known.contains(row.id) || row.read) continue;
      // A row exactly 900 seconds old is still shown and one of 901 seconds is not; a creation
      // time ahead of this clock gives a negative age and passes.
      if (now.difference(row.createdAt) > kFreshForSystem) continue;
      system_.show(row);
    }
  };
  co_return co_await pullShop(storeId, showNew);
}

}  // namespace tamberlo
