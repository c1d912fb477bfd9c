/*
 * Reads and writes accounting shares as JSON and works out from a clock whether a share can be
 * opened. fromJson fills in missing dates from a single clock reading, and toJson leaves out
 * optional values that are not set. The access checks and the status label rest on the same three
 * facts: revocation, the expiry instant and the send instant.
 */
#include "domain/models/accounting/accounting_share.hpp"

#include <chrono>

#include "domain/models/common/json_error.hpp"
#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// 30 days of 86,400 seconds, counted from the moment of reading, not from a stored createdAt or
// sendAt.
constexpr std::chrono::seconds kDefaultLifetime{2592000};
constexpr int kPlainFormatVersion = 1;
constexpr int kSealedFormatVersion = 2;

std::optional<AccountingShareSealing> readSealing(const Json& j) {
  auto it = j.find("sealing");
  // A missing or null entry means the texts are plain, whereas any other non-object throws, so a
  // malformed sealing is not mistaken for a plain share.
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw JsonTypeError("sealing is not an object");
  AccountingShareSealing sealing;
  sealing.kdf = json::readString(*it, "kdf");
  sealing.cipher = json::readString(*it, "cipher");
  auto count = it->find("iterations");
  if (count != it->end()) {
    // A missing count leaves 0, but a present one must be a JSON integer that fits uint32_t:
    // 4294967295 passes, while 4294967296, -1, 3.0 and null throw. The range is checked before the
    // narrowing read below, which would otherwise wrap.
    if (!count->is_number_integer() || count->get<int64_t>() < 0 || count->get<int64_t>() > UINT32_MAX) {
      throw JsonTypeError("sealing iterations is not a count");
    }
    sealing.iterations = count->get<uint32_t>();
  }
  return sealing;
}

void putDate(Json& out, const char* key, const std::optional<DateTime>& date) {
  // An unset date leaves its key out altogether instead of writing null.
  if (date) out[key] = json::dateText(*date);
}

std::vector<std::string> readTexts(const Json& o, const char* key) {
  std::vector<std::string> out;
  for (const auto& e : json::readArray(o, key)) out.push_back(json::textForm(&e));
  return out;
}

}  // namespace

AccountingShare AccountingShare::fromJson(const Json& j, const Clock& clock) {
  AccountingShare s;
  s.token = json::readString(j, "token");
  s.storeId = json::readString(j, "storeId");
  s.shopName = json::readString(j, "shopName");
  s.taxId = json::readString(j, "taxId");
  s.passwordHash = json::readString(j, "passwordHash");
  s.passwordSalt = json::readString(j, "passwordSalt");
  // Read once, so a record missing both createdAt and sendAt gets the same instant for the two.
  const DateTime now = clock.now();
  s.createdAt = json::optDateTextTolerant(j, "createdAt").value_or(now);
  s.sendAt = json::optDateTextTolerant(j, "sendAt").value_or(now);
  s.expiresAt = json::optDateTextTolerant(j, "expiresAt").value_or(now.add(kDefaultLifetime));
  s.revokedAt = json::optDateTextTolerant(j, "revokedAt");
  s.includeSalesTax = json::readBool(j, "includeSalesTax", true);
  s.includePurchaseTax = json::readBool(j, "includePurchaseTax", true);
  s.periodFrom = json::optDateTextTolerant(j, "periodFrom");
  s.periodTo = json::optDateTextTolerant(j, "periodTo");
  s.salesReceiptsCsv = json::readString(j, "salesReceiptsCsv");
  s.salesLinesCsv = json::readString(j, "salesLinesCsv");
  s.purchaseTaxCsv = json::readString(j, "purchaseTaxCsv");
  s.note = json::readString(j, "note");
  s.purchaseIds = readTexts(j, "purchaseIds");
  s.supplementOf = json::optString(j, "supplementOf");
  s.cloudPublished = json::readBool(j, "cloudPublished", false);
  s.sealing = readSealing(j);
  return s;
}

Json AccountingShare::toJson() const {
  Json out = Json::object();
  out["token"] = token;
  out["storeId"] = storeId;
  out["shopName"] = shopName;
  out["taxId"] = taxId;
  out["passwordHash"] = passwordHash;
  out["passwordSalt"] = passwordSalt;
  out["createdAt"] = json::dateText(createdAt);
  out["sendAt"] = json::dateText(sendAt);
  out["expiresAt"] = json::dateText(expiresAt);
  putDate(out, "revokedAt", revokedAt);
  out["includeSalesTax"] = includeSalesTax;
  out["includePurchaseTax"] = includePurchaseTax;
  putDate(out, "periodFrom", periodFrom);
  putDate(out, "periodTo", periodTo);
  out["salesReceiptsCsv"] = salesReceiptsCsv.str();
  out["salesLinesCsv"] = salesLinesCsv.str();
  out["purchaseTaxCsv"] = purchaseTaxCsv.str();
  out["note"] = note;
  out["purchaseIds"] = purchaseIds;
  if (supplementOf) out["supplementOf"] = *supplementOf;
  out["cloudPublished"] = cloudPublished;
  if (sealing) {
    // The library turns a braced list into an object when every item is a pair starting with a
    // string, as here.
    out["sealing"] = {{"kdf", sealing->kdf}, {"iterations", sealing->iterations}, {"cipher", sealing->cipher}};
  }
  // Derived from sealing at each write and not read back by fromJson, so the number cannot
  // disagree with the body.
  out["v"] = sealing ? kSealedFormatVersion : kPlainFormatVersion;
  return out;
}

AccountingShare AccountingShare::copyWith(bool published, std::optional<DateTime> revoked) const {
  AccountingShare s = *this;
  s.cloudPublished = published;
  // Without a new date the existing one stays, so this method can set or replace a revocation but
  // not clear it.
  if (revoked) s.revokedAt = revoked;
  return s;
}

// The window includes sendAt and excludes expiresAt: from 09:00 to 17:00, the share opens at 09:00
// sharp and is closed at 17:00 sharp.
bool AccountingShare::isBeforeSend(const Clock& clock) const { return clock.now().isBefore(sendAt); }
bool AccountingShare::isExpired(const Clock& clock) const { return !clock.now().isBefore(expiresAt); }
bool AccountingShare::isAccessible(const Clock& clock) const {
  return !revokedAt && !isExpired(clock) && !isBeforeSend(clock);
}

std::string AccountingShare::statusLabel(const Clock& clock) const {
  // The order decides which label wins: a revoked share that has also expired shows as deleted.
  // The last label is reached under the same conditions that make isAccessible true.
  if (revokedAt) return "ลบลิงก์แล้ว";
  if (isExpired(clock)) return "หมดอายุ";
  if (isBeforeSend(clock)) return "รอถึงวันส่งข้อมูล";
  return "ใช้งานได้";
}

bool AccountingShare::operator==(const AccountingShare& o) const {
  // A copy that differs just in cloudPublished compares equal to its source, so this cannot be
  // used to detect a change of publishing state.
  return token == o.token && storeId == o.storeId && revokedAt == o.revokedAt && expiresAt == o.expiresAt &&
         sendAt == o.sendAt;
}

// Uses the same five fields as operator==, so equal shares hash alike; change the two together.
std::size_t AccountingShare::hash() const { return hashOf(token, storeId, revokedAt, expiresAt, sendAt); }

}  // namespace tamberlo
