/*
 * Turns each logged call into a notification entry and puts it at the front of a list that tests
 * read back.
 */
#pragma once

#include <vector>

#include "services/notifications/shop_notification_log.hpp"

namespace tamberlo::testing {

// Keeps every logged notification, newest first, as it was given.
class RecordingNotificationLog : public ShopNotificationLog {
 public:
  void logShopNotification(const std::string& body, const std::string& title, ShopNotificationType type,
                           const ShopNotificationOptions& options = {}) override {
    // Fields not set below keep their defaults, so tests can rely only on these.
    ShopNotification entry;
    entry.storeId = options.storeId;
    entry.type = type;
    entry.title = title;
    entry.body = body;
    entry.amount = options.amount;
    entry.actor = options.actor;
    entry.receiptNo = options.receiptNo;
    // Inserting at the front keeps entries()[0] the latest.
    entries_.insert(entries_.begin(), std::move(entry));
  }

  const std::vector<ShopNotification>& entries() const { return entries_; }

 private:
  std::vector<ShopNotification> entries_;
};

}  // namespace tamberlo::testing
