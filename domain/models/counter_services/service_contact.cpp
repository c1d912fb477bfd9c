/*
 * Turns stored JSON into a cleaned contact and back, and builds the two display lines for it.
 * Cleaning happens only in fromJson, so title and subtitle trim again for contacts whose fields
 * were set directly. Equality and hash cover the same chosen fields and have to change together.
 */
#include "domain/models/counter_services/service_contact.hpp"

#include <vector>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// The separator depends on text already written, so an empty first part would add none.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

ServiceContact ServiceContact::fromJson(const Json& j, const Clock& clock) {
  ServiceContact c;
  c.id = json::readString(j, "id");
  c.storeId = json::readString(j, "storeId");
  c.kind = shopServiceKindFromName(json::readString(j, "kind"), ShopServiceKind::billPay);
  // Unreadable date text falls back to the clock, but a date that is not text throws, as the other
  // fields do on a wrong type.
  c.updatedAt = json::optDateTextTolerant(j, "updatedAt").value_or(clock.now());
  c.customerName = trimWhitespace(json::readString(j, "customerName"));
  c.nationalId = keepAsciiDigits(json::readString(j, "nationalId"));
  c.phone = keepAsciiDigits(json::readString(j, "phone"));
  c.bankName = trimWhitespace(json::readString(j, "bankName"));
  c.accountNo = trimWhitespace(json::readString(j, "accountNo"));
  c.accountName = trimWhitespace(json::readString(j, "accountName"));
  c.billRef = trimWhitespace(json::readString(j, "billRef"));
  return c;
}

Json ServiceContact::toJson() const {
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // stored keys.
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["kind"] = toName(kind);
  out["updatedAt"] = json::dateText(updatedAt);
  out["customerName"] = customerName;
  out["nationalId"] = nationalId;
  out["phone"] = phone;
  out["bankName"] = bankName;
  out["accountNo"] = accountNo;
  out["accountName"] = accountName;
  out["billRef"] = billRef;
  return out;
}

std::string ServiceContact::title() const {
  for (const std::string* candidate : {&customerName, &accountName, &phone, &billRef}) {
    std::string text = trimWhitespace(*candidate);
    if (!text.empty()) return text;
  }
  return thaiName(kind);
}

std::string ServiceContact::subtitle() const {
  const std::string name = trimWhitespace(customerName);
  const std::string bank = trimWhitespace(bankName);
  const std::string holder = trimWhitespace(accountName);
  const std::string bill = trimWhitespace(billRef);
  const std::string tel = trimWhitespace(phone);
  const std::string account = trimWhitespace(accountNo);

  // The kind comes first, so the line has a lead even when every detail is blank.
  std::vector<std::string> parts{thaiName(kind)};
  if (!bank.empty()) parts.push_back(bank);
  // The account holder is left out when it equals the customer name, as is an account number equal
  // to the phone below, so the line does not show the same text twice.
  if (!holder.empty() && holder != name) parts.push_back(holder);
  if (!bill.empty()) parts.push_back("บิล " + bill);
  if (!tel.empty()) parts.push_back(tel);
  if (!account.empty() && account != tel) parts.push_back(account);
  return joined(parts, " · ");
}

bool ServiceContact::operator==(const ServiceContact& o) const {
  return id == o.id && storeId == o.storeId && kind == o.kind && phone == o.phone && customerName == o.customerName &&
         billRef == o.billRef;
}

// Takes exactly the fields operator== compares; a further field here would give equal contacts
// different hashes and break lookups in unordered containers.
std::size_t ServiceContact::hash() const { return hashOf(id, storeId, kind, phone, customerName, billRef); }

}  // namespace tamberlo
