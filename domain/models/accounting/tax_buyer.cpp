/*
 * Reads saved tax invoice buyers from JSON, tidying the name and tax number on the way in, and
 * writes them back as they stand in memory.
 */
#include "domain/models/accounting/tax_buyer.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

TaxBuyer TaxBuyer::fromJson(const Json& j, const Clock& clock) {
  TaxBuyer b;
  b.id = json::readString(j, "id");
  b.storeId = json::readString(j, "storeId");
  b.name = trimWhitespace(json::readString(j, "name"));
  // Cleaned on reading but not in toJson, so code that sets taxId directly should call
  // normalizeTaxId first.
  b.taxId = normalizeTaxId(json::readString(j, "taxId"));
  b.address = json::readString(j, "address");
  b.branch = json::readString(j, "branch");
  b.phone = json::readString(j, "phone");
  b.note = json::readString(j, "note");
  // The time counts in equality and hash, so a record without a date, read at two different
  // moments, gives two unequal buyers.
  b.updatedAt = json::optDateTextTolerant(j, "updatedAt").value_or(clock.now());
  return b;
}

Json TaxBuyer::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["name"] = name;
  out["taxId"] = taxId;
  out["address"] = address;
  out["branch"] = branch;
  out["phone"] = phone;
  out["note"] = note;
  out["updatedAt"] = json::dateText(updatedAt);
  return out;
}

// For example, "1-2345 6" becomes "123456", and text without digits becomes empty; the length is
// not checked.
std::string TaxBuyer::normalizeTaxId(std::string_view text) { return keepAsciiDigits(text); }

std::size_t TaxBuyer::hash() const { return hashOf(id, storeId, name, taxId, address, branch, phone, note, updatedAt); }

}  // namespace tamberlo
