/*
 * Reads and writes entries of the shop's notification log, with the type as the key to both the
 * stored name and the default title. Reading fills the gaps in an incomplete entry, so the result
 * has an id, a title and a time even when the JSON lacks them. After that, the only change a patch
 * can make is to the read flag.
 */
#include "domain/models/shop/shop_notification.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using NotificationType = ShopNotificationType;

// Stored names, used for reading and writing alike, so renaming one affects entries already saved.
// A new type needs a row both here and in the title table below.
constexpr std::pair<NotificationType, const char*> kNotificationTypeNames[] = {
    {NotificationType::voidReceipt, "voidReceipt"},     {NotificationType::shiftToggle, "shiftToggle"},
    {NotificationType::attendance, "attendance"},       {NotificationType::creditPay, "creditPay"},
    {NotificationType::priceAdjust, "priceAdjust"},     {NotificationType::stockAdjust, "stockAdjust"},
    {NotificationType::stockWithdraw, "stockWithdraw"}, {NotificationType::lowStock, "lowStock"},
    {NotificationType::nearExpiry, "nearExpiry"},       {NotificationType::newProduct, "newProduct"},
};

constexpr std::pair<NotificationType, const char*> kDefaultTitles[] = {
    {NotificationType::voidReceipt, "ยกเลิกใบเสร็จ"},  {NotificationType::shiftToggle, "เปิด - ปิด กะ"},
    {NotificationType::attendance, "เข้า - ออกงาน"},  {NotificationType::creditPay, "ชำระเงินเซนต์"},
    {NotificationType::priceAdjust, "ปรับราคา"},      {NotificationType::stockAdjust, "ปรับจำนวนสต็อก"},
    {NotificationType::stockWithdraw, "เบิกสินค้า"},    {NotificationType::lowStock, "สินค้าใกล้หมดสต็อก"},
    {NotificationType::nearExpiry, "สินค้าใกล้หมดอายุ"}, {NotificationType::newProduct, "เพิ่มสินค้าใหม่"},
};

}  // namespace

const char* toName(ShopNotificationType type) { return json::enumName(type, kNotificationTypeNames); }
const char* defaultTitle(ShopNotificationType type) { return json::enumName(type, kDefaultTitles); }

ShopNotification ShopNotification::fromJson(const Json& j, const Clock& clock) {
  ShopNotification n;
  // The type has to be read before the title, whose fallback depends on it: an entry of type
  // "lowStock" without a title gets the low-stock title, not that of the type's own fallback.
  n.type = json::enumStrict(j, "type", kNotificationTypeNames, NotificationType::voidReceipt);
  // An entry stored without an id gets a different one on each reading, so two readings of it do
  // not compare equal. Saving the result fixes the id.
  n.id = json::idOrFreshUuid(j, "id");
  n.storeId = json::readString(j, "storeId");
  n.title = json::readString(j, "title", defaultTitle(n.type));
  n.createdAt = json::lenientDateOrNow(j, "createdAt", clock);
  n.body = json::readString(j, "body");
  n.amount = json::optDouble(j, "amount");
  n.actor = json::readString(j, "actor");
  n.receiptNo = json::readString(j, "receiptNo");
  n.read = json::readBool(j, "read", false);
  return n;
}

Json ShopNotification::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["type"] = toName(type);
  out["title"] = title;
  out["createdAt"] = json::dateText(createdAt);
  out["body"] = body;
  // Written as null when there is no amount, so the key is present either way and an amount of 0
  // stays distinct from none.
  out["amount"] = json::numberOrNull(amount);
  out["actor"] = actor;
  out["receiptNo"] = receiptNo;
  out["read"] = read;
  return out;
}

ShopNotification ShopNotification::copyWith(const Patch& p) const {
  // Title, text and time are copied as they are, so marking an entry as read does not alter what
  // it reports.
  ShopNotification n = *this;
  n.read = p.read.value_or(read);
  return n;
}

std::size_t ShopNotification::hash() const {
  // Covers all ten fields, in line with the defaulted equality. The read flag is one of them, so
  // an entry's hash changes once it is marked as read.
  return hashOf(id, storeId, type, title, createdAt, body, amount, actor, receiptNo, read);
}

}  // namespace tamberlo
