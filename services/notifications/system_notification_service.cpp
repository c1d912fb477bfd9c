/*
 * Decides whether a notification reaches the host bridge, from the cached opt-in choice and a
 * bounded memory of ids already sent. Bridge failures are swallowed, as the shop's own log does
 * not depend on them.
 */
#include "services/notifications/system_notification_service.hpp"

#include "core/pref_keys.hpp"
#include "services/notifications/system_notification_format.hpp"

namespace tamberlo {

bool SystemNotificationService::isOptedIn() {
  if (optedIn_) return *optedIn_;
  try {
    // Read from preferences once and then cached; a failed read also counts as opted in.
    optedIn_ = preferences_.getBool(pref_keys::kSystemNotifications).value_or(true);
  } catch (...) {
    optedIn_ = true;
  }
  return *optedIn_;
}

Future<bool> SystemNotificationService::setOptedIn(bool value) {
  // Set before storing, so requestPermission below already sees the new choice even if the write
  // fails.
  optedIn_ = value;
  bool stored = false;
  try {
    stored = preferences_.setBool(pref_keys::kSystemNotifications, value);
  } catch (...) {
    // The choice holds for this run all the same.
  }
  if (value) co_await requestPermission();
  co_return stored;
}

Future<void> SystemNotificationService::warmup() {
  if (isOptedIn()) co_await requestPermission();
}

Future<bool> SystemNotificationService::requestPermission() {
  if (!isOptedIn()) co_return false;
  try {
    co_return co_await bridge_.requestPermission();
  } catch (...) {
    co_return false;
  }
}

Future<void> SystemNotificationService::show(ShopNotification notification) {
  if (notification.id.empty() || shown_.contains(notification.id)) co_return;
  if (!isOptedIn()) co_return;
  // Recorded before the bridge is awaited, so a second call with the same id is dropped meanwhile;
  // a failed show is not repeated either.
  shown_.insert(notification.id);
  shownOrder_.push_back(notification.id);
  // The 401st id pushes out the first, which could then be shown again. The set and the queue must
  // lose the same id together.
  if (shownOrder_.size() > kShownLimit) {
    shown_.erase(shownOrder_.front());
    shownOrder_.pop_front();
  }
  try {
    co_await bridge_.show(notification.id, shopSystemNotificationTitle(notification),
                          shopSystemNotificationBody(notification));
  } catch (...) {
  }
}

}  // namespace tamberlo
