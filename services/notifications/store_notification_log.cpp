/*
 * Forwards log calls to the notification store and returns without waiting for it. The shop and
 * actor are settled first, from the options and then the session, and the staff clock-in and
 * clock-out helpers go through the same log interface with fixed attendance texts.
 */
#include "services/notifications/store_notification_log.hpp"

#include "domain/models/common/record_text.hpp"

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

void StoreNotificationLog::logShopNotification(const std::string& body, const std::string& title,
                                               ShopNotificationType type, const ShopNotificationOptions& options) {
  // Catches what is thrown before the store's future is returned, such as by the session or store
  // reader.
  try {
    const std::optional<StoreSession> session = session_ ? session_() : std::nullopt;
    std::string storeId = trimWhitespace(options.storeId);
    if (storeId.empty() && session) storeId = session->storeId;
    // The first non-blank text wins, trimmed: a blank actor option with staff name " Nok " gives
    // "Nok", and the store name counts only when both are blank.
    const std::string actor = session ? firstNonBlank({options.actor, session->staffName, session->storeName})
                                      : firstNonBlank({options.actor});
    // The store is fetched anew on each call. The empty completion handler takes the result, a
    // failure included, and drops it.
    store_()
        .add({.storeId = storeId,
              .type = type,
              .title = title,
              .body = body,
              .amount = options.amount,
              .actor = actor,
              .receiptNo = options.receiptNo})
        .onComplete([](const Future<ShopNotification>&) {});
  } catch (...) {
    // A notification is never worth failing the caller's work.
  }
}

void logStaffClockIn(ShopNotificationLog& log, bool isAdmin, const std::string& staffName, const std::string& storeId) {
  // The actor and shop are given explicitly, so the session fills them in only where they are
  // blank.
  log.logShopNotification(staffName + " · " + (isAdmin ? "ผู้ดูแล" : "พนักงาน") + " · เข้าสู่ระบบด้วย PIN", "เข้างาน",
                          ShopNotificationType::attendance, {.actor = staffName, .storeId = storeId});
}

void logStaffClockOut(ShopNotificationLog& log, const std::string& staffName, const std::string& storeId) {
  log.logShopNotification(staffName + " · ออกจากระบบ", "ออกงาน", ShopNotificationType::attendance,
                          {.actor = staffName, .storeId = storeId});
}

}  // namespace tamberlo
