/*
 * Turns the caller's text, options and the current session into one ShopNotification and puts it
 * at the front of an in-memory list. Whatever throws on the way, the session reader included, is
 * caught inside the method, so the caller simply carries on.
 */
#include "services/notifications/memory_shop_notification_log.hpp"

#include "domain/models/record_text.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {

namespace {

std::string firstNonBlank(std::initializer_list<std::string> texts) {
  for (const auto& text : texts) {
    std::string trimmed = trimWhitespace(text);
    if (!trimmed.empty()) return trimmed;
  }
  return "ระบบ";
}

}  // namespace

void MemoryShopNotificationLog::logShopNotification(const std::string& body, const std::string& title,
                                                    ShopNotificationType type,
                                                    const ShopNotificationOptions& options) {
  try {
    const std::optional<StoreSession> session = session_ ? session_() : std::nullopt;
    std::string storeId = trimWhitespace(options.storeId);
    // Only a blank option reaches the session; its store id is taken as it stands, untrimmed.
    if (storeId.empty() && session) storeId = session->storeId;
    ShopNotification entry;
    entry.id = "n_" + newUuidV4().substr(0, 10);
    entry.storeId = storeId;
    entry.type = type;
    entry.title = title;
    entry.createdAt = clock_.now();
    entry.body = body;
    entry.amount = options.amount;
    entry.actor = session ? firstNonBlank({options.actor, session->staffName, session->storeName})
                          : firstNonBlank({options.actor});
    entry.receiptNo = options.receiptNo;
    entries_.insert(entries_.begin(), std::move(entry));
    // New entries go in at the front, so cutting the tail drops the oldest: with 500 held, the
    // next insert makes 501 and the last one goes.
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  } catch (...) {
    // A notification is never worth failing the caller's work.
  }
}

}  // namespace tamberlo
