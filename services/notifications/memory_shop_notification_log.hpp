/*
 * Declares a log whose entries live only as long as the object, read back through a reference to
 * the live list.
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "domain/models/store_session.hpp"
#include "platform/time/clock.hpp"
#include "services/notifications/shop_notification_log.hpp"

namespace tamberlo {

// The notification log kept in memory, newest first, at most 500 entries.
class MemoryShopNotificationLog : public ShopNotificationLog {
 public:
  static constexpr size_t kMaxEntries = 500;
  using SessionReader = std::function<std::optional<StoreSession>()>;

  MemoryShopNotificationLog(SessionReader session, const Clock& clock)
      : session_(std::move(session)), clock_(clock) {}

  void logShopNotification(const std::string& body, const std::string& title, ShopNotificationType type,
                           const ShopNotificationOptions& options = {}) override;

  // Each logged entry shifts the vector, so element references and iterators must not be kept
  // across a log call.
  const std::vector<ShopNotification>& entries() const { return entries_; }

 private:
  // May be empty, which counts as having no session.
  SessionReader session_;
  // Held by reference, so the clock must outlive the log.
  const Clock& clock_;
  std::vector<ShopNotification> entries_;
};

}  // namespace tamberlo
