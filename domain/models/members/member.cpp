/*
 * Converts loyalty members to and from JSON and derives changed copies of them. The stored
 * "barcode" is not read: both fromJson and toJson compute it from the phone through
 * MemberBarcode::phoneCode. copyWith can still put another value in the field, and withBarcode
 * sets it back to the phone code.
 */
#include "domain/models/members/member.hpp"

#include <algorithm>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/patch.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/members/member_barcode.hpp"

namespace tamberlo {
namespace {

using json::Json;

// Upper-case hex digits fail as well, so such a digest is rejected rather than folded to lower
// case.
bool isSha256Hex(const Json& element) {
  if (!element.is_string()) return false;
  const auto& text = element.get_ref<const std::string&>();
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Member dates never fail: whatever is stored is parsed from its text form.
std::optional<DateTime> lenientDate(const Json& json, std::string_view key) {
  const Json* value = json::find(json, key);
  if (!value) return std::nullopt;
  return DateTime::tryParse(json::textForm(value));
}

}  // namespace

Member Member::fromJson(const Json& json) {
  Member m;
  m.id = json::requireString(json, "id");
  m.storeId = json::requireString(json, "storeId");
  m.phone = json::readString(json, "phone");
  m.name = json::optString(json, "name");
  m.barcode = MemberBarcode::phoneCode(m.phone);
  // Elements that are not digests are skipped one by one, so a bad entry does not cost the member
  // its other cards.
  for (const auto& element : json::readArray(json, "pointCardHashes")) {
    if (isSha256Hex(element)) m.pointCardHashes.push_back(element.get<std::string>());
  }
  m.points = json::readInt(json, "points");
  m.creditBalance = json::readDouble(json, "creditBalance");
  m.cloudSynced = json::readBool(json, "cloudSynced", true);
  m.firstTxnAt = lenientDate(json, "firstTxnAt");
  m.createdAt = lenientDate(json, "createdAt");
  m.updatedAt = lenientDate(json, "updatedAt");
  return m;
}

Json Member::toJson() const {
  Json out;
  out["id"] = id;
  out["storeId"] = storeId;
  out["phone"] = phone;
  out["name"] = json::nullable(name);
  out["barcode"] = cardBarcode();
  // An empty list leaves the key out altogether, whereas name and the dates keep their keys
  // whatever they hold.
  if (!pointCardHashes.empty()) out["pointCardHashes"] = pointCardHashes;
  out["points"] = points;
  out["creditBalance"] = json::number(creditBalance);
  out["cloudSynced"] = cloudSynced;
  out["firstTxnAt"] = json::nullable(firstTxnAt);
  out["createdAt"] = json::nullable(createdAt);
  out["updatedAt"] = json::nullable(updatedAt);
  return out;
}

// Patch has no entry for id, storeId, phone or pointCardHashes, so these carry over from this
// member unchanged.
Member Member::copyWith(const Patch& patch) const {
  Member next = *this;
  applyPatch(next.name, patch.name);
  // The copy holds the patched barcode as given, but toJson writes the phone code in its place.
  applyPatch(next.barcode, patch.barcode);
  applyPatch(next.points, patch.points);
  applyPatch(next.creditBalance, patch.creditBalance);
  applyPatch(next.cloudSynced, patch.cloudSynced);
  applyPatch(next.firstTxnAt, patch.firstTxnAt);
  applyPatch(next.createdAt, patch.createdAt);
  applyPatch(next.updatedAt, patch.updatedAt);
  return next;
}

// Computed from phone at each call, so it holds even when the barcode field is stale; empty when
// the phone yields no code.
std::string Member::cardBarcode() const { return MemberBarcode::phoneCode(phone); }

Member Member::withBarcode() const {
  std::string code = cardBarcode();
  if (barcode == code) return *this;
  Member next = *this;
  next.barcode = std::move(code);
  return next;
}

}  // namespace tamberlo
