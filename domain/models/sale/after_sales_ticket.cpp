/*
 * Converts after-sales cases to and from JSON and gives their kinds and states both a stored name
 * and a Thai label. Constant tables pair each enumerator with its text, and the name tables serve
 * reading as well as writing. Text fields are read leniently, while the id and the two dates are
 * filled in when the record lacks them, so a loaded ticket has an identity and timestamps.
 */
#include "domain/models/sale/after_sales_ticket.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// fromJson and toName share this table, so a renamed string no longer matches tickets stored
// earlier. A new kind needs an entry here and in the label table.
constexpr std::pair<AfterSalesType, const char*> kTypeNames[] = {
    {AfterSalesType::returnExchange, "returnExchange"},
    {AfterSalesType::warranty, "warranty"},
    {AfterSalesType::repair, "repair"},
    {AfterSalesType::complaint, "complaint"},
    {AfterSalesType::inquiry, "inquiry"},
};

// Display text only: it is not written by toJson, so it can be reworded without touching stored
// tickets.
constexpr std::pair<AfterSalesType, const char*> kTypeLabels[] = {
    {AfterSalesType::returnExchange, "คืน / แลกสินค้า"},
    {AfterSalesType::warranty, "เคลมประกัน"},
    {AfterSalesType::repair, "ส่งซ่อม"},
    {AfterSalesType::complaint, "ร้องเรียน"},
    {AfterSalesType::inquiry, "สอบถาม"},
};

constexpr std::pair<AfterSalesStatus, const char*> kStatusNames[] = {
    {AfterSalesStatus::open, "open"},
    {AfterSalesStatus::inProgress, "inProgress"},
    {AfterSalesStatus::done, "done"},
    {AfterSalesStatus::cancelled, "cancelled"},
};

constexpr std::pair<AfterSalesStatus, const char*> kStatusLabels[] = {
    {AfterSalesStatus::open, "รอดำเนินการ"},
    {AfterSalesStatus::inProgress, "กำลังทำ"},
    {AfterSalesStatus::done, "เสร็จแล้ว"},
    {AfterSalesStatus::cancelled, "ยกเลิก"},
};

}  // namespace

const char* toName(AfterSalesType type) { return json::enumName(type, kTypeNames); }
const char* thaiLabel(AfterSalesType type) { return json::enumName(type, kTypeLabels); }
const char* toName(AfterSalesStatus status) { return json::enumName(status, kStatusNames); }
const char* thaiLabel(AfterSalesStatus status) { return json::enumName(status, kStatusLabels); }

AfterSalesTicket AfterSalesTicket::fromJson(const Json& j, const Clock& clock) {
  AfterSalesTicket t;
  // Reading the same record without an id twice gives two tickets with different ids, which
  // therefore compare unequal. Write the ticket back to keep the id.
  t.id = json::idOrFreshUuid(j, "id");
  t.storeId = json::readString(j, "storeId");
  // Each date falls back on its own, so a bad updatedAt leaves a good createdAt alone. The clock
  // is passed in, which lets a caller with a fixed clock get repeatable results.
  t.createdAt = json::lenientDateOrNow(j, "createdAt", clock);
  t.updatedAt = json::lenientDateOrNow(j, "updatedAt", clock);
  t.customerName = json::readString(j, "customerName");
  t.customerPhone = json::readString(j, "customerPhone");
  t.productName = json::readString(j, "productName");
  t.receiptNo = json::readString(j, "receiptNo");
  t.detail = json::readString(j, "detail");
  t.note = json::readString(j, "note");
  t.actor = json::readString(j, "actor");
  // The fallbacks match the struct's default members; keep the two in step.
  t.type = json::enumStrict(j, "type", kTypeNames, AfterSalesType::inquiry);
  t.status = json::enumStrict(j, "status", kStatusNames, AfterSalesStatus::open);
  return t;
}

Json AfterSalesTicket::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["createdAt"] = json::dateText(createdAt);
  out["updatedAt"] = json::dateText(updatedAt);
  out["customerName"] = customerName;
  out["customerPhone"] = customerPhone;
  out["productName"] = productName;
  out["receiptNo"] = receiptNo;
  out["detail"] = detail;
  out["note"] = note;
  out["actor"] = actor;
  out["type"] = toName(type);
  out["status"] = toName(status);
  return out;
}

std::size_t AfterSalesTicket::hash() const {
  // Equality is defaulted over all members, and this list names the same ones. A field added to
  // the struct should be added here too, or tickets differing only in it will share a hash.
  return hashOf(id, storeId, createdAt, updatedAt, customerName, customerPhone, productName, receiptNo, detail, note,
                actor, type, status);
}

}  // namespace tamberlo
