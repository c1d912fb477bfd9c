/*
 * Builds the title and body texts of an operating-system notification from a shop notification,
 * using the type's default title as the label in both.
 */
#include "services/notifications/system_notification_format.hpp"

#include <vector>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::string shopSystemNotificationTitle(const ShopNotification& notification) {
  auto title = trimWhitespace(notification.title);
  return title.empty() ? defaultTitle(notification.type) : title;
}

std::string shopSystemNotificationBody(const ShopNotification& notification) {
  // The label comes first regardless of the other fields; with actor "Nok" and nothing else set,
  // the body is the label, " · " and "Nok".
  std::vector<std::string> parts{defaultTitle(notification.type)};
  if (auto actor = trimWhitespace(notification.actor); !actor.empty()) parts.push_back(actor);
  if (auto receipt = trimWhitespace(notification.receiptNo); !receipt.empty()) parts.push_back("ใบเสร็จ " + receipt);
  if (auto body = trimWhitespace(notification.body); !body.empty()) parts.push_back(body);
  // Only an absent amount is left out; an amount of zero is still printed.
  if (notification.amount) parts.push_back(formatSlipMoney(*notification.amount) + " บาท");
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
  return out;
}

}  // namespace tamberlo
