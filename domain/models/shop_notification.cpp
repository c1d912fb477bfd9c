/*
 * Converts shop notifications to and from JSON and gives each type its stored name and Thai title.
 * Reading and writing look types up in the same name table, so both directions agree on the
 * spelling. The type is read early because the title's fallback depends on it. Once built, a
 * notification changes here only through a copy that can set its read flag.
 */
#include "domain/models/shop_notification.hpp"

#include "domain/models/record_hash.hpp"
#include "domain/models/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using T = ShopNotificationType;

// These texts are the stored form of a type, so renaming one cuts off the records already saved
// under the old name. A new type needs a row here and in kDefaultTitles.
constexpr std::pair<T, const char*> kTypeNames[] = {
    {T::voidReceipt, "voidReceipt"}, {T::shiftToggle, "shiftToggle"},     {T::attendance, "attendance"},
    {T::creditPay, "creditPay"},     {T::priceAdjust, "priceAdjust"},     {T::stockAdjust, "stockAdjust"},
    {T::stockWithdraw, "stockWithdraw"}, {T::lowStock, "lowStock"},       {T::nearExpiry, "nearExpiry"},
    {T::newProduct, "newProduct"},
};

constexpr std::pair<T, const char*> kDefaultTitles[] = {
    {T::voidReceipt, "ยกเลิกใบเสร็จ"},      {T::shiftToggle, "เปิด - ปิด กะ"},
    {T::attendance, "เข้า - ออกงาน"},        {T::creditPay, "ชำระเงินเซนต์"},
    {T::priceAdjust, "ปรับราคา"},            {T::stockAdjust, "ปรับจำนวนสต็อก"},
    {T::stockWithdraw, "เบิกสินค้า"},         {T::lowStock, "สินค้าใกล้หมดสต็อก"},
    {T::nearExpiry, "สินค้าใกล้หมดอายุ"},     {T::newProduct, "เพิ่มสินค้าใหม่"},
};

}  // namespace

const char* toName(ShopNotificationType type) { return json::enumName(type, kTypeNames); }
ShopNotificationType shopNotificationTypeFromName(std::string_view name, ShopNotificationType fallback) {
  return json::enumFromName(name, kTypeNames, fallback);
}
const char* defaultTitle(ShopNotificationType type) { return json::enumName(type, kDefaultTitles); }

ShopNotification ShopNotification::fromJson(const Json& j, const Clock& clock) {
  ShopNotification n;
  n.type = json::enumStrict(j, "type", kTypeNames, T::voidReceipt);
  n.id = json::idOrFreshUuid(j, "id");
  n.storeId = json::readString(j, "storeId");
  // Needs n.type to be set already: a lowStock row without a title gets "สินค้าใกล้หมดสต็อก".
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
  // The key is written even when there is no amount, so the object has the same ten keys for each
  // notification.
  out["amount"] = json::numberOrNull(amount);
  out["actor"] = actor;
  out["receiptNo"] = receiptNo;
  out["read"] = read;
  return out;
}

ShopNotification ShopNotification::copyWith(const Patch& p) const {
  ShopNotification n = *this;
  // The other fields come over with the copy of *this.
  n.read = p.read.value_or(read);
  return n;
}

std::size_t ShopNotification::hash() const {
  return hashOf(id, storeId, type, title, createdAt, body, amount, actor, receiptNo, read);
}

}  // namespace tamberlo
