/*
 * Loads and saves issued coupons and marks them as redeemed. Reading normalises the code to
 * capitals and turns unreadable issue or expiry times into the epoch, which leaves such a coupon
 * expired. Redeeming returns a changed copy, so the caller has to keep that copy for the use to
 * count.
 */
#include "domain/models/promotions/issued_coupon.hpp"

#include <algorithm>
#include <cctype>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using json::Json;

std::string upperCase(std::string text) {
  // The unsigned char parameter matters because std::toupper is undefined for negative values,
  // which plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Issue and expiry times never fail a read: what is stored is parsed from
// its text form, and what does not parse is the epoch.
DateTime dateOrEpoch(const Json& json, std::string_view key) {
  const Json* value = json::find(json, key);
  auto parsed = value ? DateTime::tryParse(json::textForm(value)) : std::nullopt;
  return parsed.value_or(DateTime::fromMicrosecondsSinceEpoch(0));
}

void putIfPresent(Json& out, const char* key, const std::optional<std::string>& value) {
  // Presence decides, not content: an empty string that is set is still written, while an unset
  // one leaves no key.
  if (value) out[key] = *value;
}

}  // namespace

IssuedCoupon IssuedCoupon::fromJson(const Json& json) {
  IssuedCoupon c;
  // Equality and hash compare the code exactly, so "ab12" is stored as "AB12" to match its capital
  // form.
  c.code = upperCase(json::readString(json, "code"));
  c.storeId = json::readString(json, "storeId");
  c.discountAmount = json::readDouble(json, "discountAmount");
  c.redeemMinSpend = json::readDouble(json, "redeemMinSpend");
  c.audience = couponAudienceFromName(json::readString(json, "audience"));
  c.issuedAt = dateOrEpoch(json, "issuedAt");
  c.expiresAt = dateOrEpoch(json, "expiresAt");
  c.issuedSaleId = json::optString(json, "issuedSaleId");
  c.issuedReceiptNo = json::optString(json, "issuedReceiptNo");
  c.memberId = json::optString(json, "memberId");
  c.redeemed = json::readBool(json, "redeemed");
  c.redeemedAt = json::optDateTextTolerant(json, "redeemedAt");
  c.redeemedSaleId = json::optString(json, "redeemedSaleId");
  return c;
}

Json IssuedCoupon::toJson() const {
  Json out;
  out["code"] = code;
  out["storeId"] = storeId;
  out["discountAmount"] = json::number(discountAmount);
  out["redeemMinSpend"] = json::number(redeemMinSpend);
  out["audience"] = toName(audience);
  out["issuedAt"] = json::dateText(issuedAt);
  out["expiresAt"] = json::dateText(expiresAt);
  putIfPresent(out, "issuedSaleId", issuedSaleId);
  putIfPresent(out, "issuedReceiptNo", issuedReceiptNo);
  putIfPresent(out, "memberId", memberId);
  out["redeemed"] = redeemed;
  if (redeemedAt) out["redeemedAt"] = json::dateText(*redeemedAt);
  putIfPresent(out, "redeemedSaleId", redeemedSaleId);
  return out;
}

// Unlike a patch that keeps unset values, this one overwrites both redemption details, so an empty
// patch clears them while redeemed still becomes true. Neither redeemed nor expiresAt is consulted
// here; isUsable answers that beforehand.
IssuedCoupon IssuedCoupon::copyWith(const Patch& patch) const {
  IssuedCoupon next = *this;
  next.redeemed = true;
  next.redeemedAt = patch.redeemedAt;
  next.redeemedSaleId = patch.redeemedSaleId;
  return next;
}

}  // namespace tamberlo
