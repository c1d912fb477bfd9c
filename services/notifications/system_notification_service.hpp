#pragma once

#include <deque>
#include <optional>
#include <set>
#include <string>

#include "domain/models/shop/shop_notification.hpp"
#include "platform/storage/preferences.hpp"
#include "services/notifications/system_notification_bridge.hpp"

namespace tamberlo {

// Hands new shop notifications to the operating system when this device has
// opted in (absent means opted in). Each id goes out at most once per run
// while it is among the newest 400 shown.
class SystemNotificationService {
 public:
  static constexpr size_t kShownLimit = 400;

  SystemNotificationService(Preferences& preferences, SystemNotificationBridge& bridge)
      : preferences_(preferences), bridge_(bridge) {}
  SystemNotificationService(const SystemNotificationService&) = delete;
  SystemNotificationService& operator=(const SystemNotificationService&) = delete;

  bool isOptedIn();
  // Switching on asks for permission. False when the choice could not be
  // stored: it then holds for this run only.
  Future<bool> setOptedIn(bool value);
  // At session start: asks for permission when opted in.
  Future<void> warmup();
  Future<bool> requestPermission();
  Future<void> show(ShopNotification notification);

 private:
  Preferences& preferences_;
  SystemNotificationBridge& bridge_;
  std::optional<bool> optedIn_;
  std::deque<std::string> shownOrder_;
  std::set<std::string> shown_;
};

}  // namespace tamberlo
