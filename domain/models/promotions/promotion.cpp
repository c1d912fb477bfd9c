/*
 * Loads and saves promotion rules and answers whether a rule applies at a given time and to a
 * given cart line. Reading is tolerant: apart from the id, a missing key takes a default that
 * matches the struct's own. The two questions are independent of each other, so a caller needs a
 * yes from both isActiveAt and inScope before a rule counts for a line.
 */
#include "domain/models/promotions/promotion.hpp"

#include <algorithm>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/json_strict_int.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using json::Json;

// Id lists keep every element, each in its text form.
std::vector<std::string> readIdList(const Json& json, std::string_view key) {
  // A null element becomes the text "null" instead of being dropped. Dropping it would turn [null]
  // into an empty list, which inScope takes as no restriction, so a narrow rule would widen to
  // everything.
  std::vector<std::string> out;
  for (const auto& element : json::readArray(json, key)) {
    out.push_back(element.is_null() ? "null" : json::textForm(&element));
  }
  return out;
}

std::vector<PromoLadderStep> readLadder(const Json& json) {
  std::vector<PromoLadderStep> out;
  for (const auto& element : json::readArray(json, "ladder")) {
    // One bad step fails the whole rule; skipping it would quietly change the ladder's discounts.
    if (!element.is_object()) throw JsonTypeError("ladder step is not a JSON object");
    out.push_back(PromoLadderStep::fromJson(element));
  }
  return out;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

Promotion Promotion::fromJson(const Json& json) {
  Promotion p;
  // The type is read before the name because a missing name falls back to the label of this type.
  p.type = promoTypeFromName(json::readString(json, "type", "percentOff"));
  p.id = json::requireString(json, "id");
  p.storeId = json::readString(json, "storeId");
  p.name = json::readString(json, "name", label(p.type));
  p.enabled = json::readBool(json, "enabled", true);
  p.productIds = readIdList(json, "productIds");
  p.categoryIds = readIdList(json, "categoryIds");
  p.percentOff = json::readDouble(json, "percentOff");
  p.amountOff = json::readDouble(json, "amountOff");
  p.buyQty = json::readDouble(json, "buyQty", 1);
  p.giftProductId = json::optString(json, "giftProductId");
  p.giftQty = json::readDouble(json, "giftQty", 1);
  p.minBillAmount = json::readDouble(json, "minBillAmount");
  p.minUnitPrice = json::readDouble(json, "minUnitPrice");
  p.startTimeMinutes = json::optStrictInt(json, "startTimeMinutes");
  p.endTimeMinutes = json::optStrictInt(json, "endTimeMinutes");
  p.bundleQty = json::readDouble(json, "bundleQty", 2);
  p.bundlePrice = json::readDouble(json, "bundlePrice");
  p.ladder = readLadder(json);
  p.note = json::readString(json, "note");
  p.createdAt = json::optDateTextTolerant(json, "createdAt");
  return p;
}

Json Promotion::toJson() const {
  Json out;
  out["id"] = id;
  out["storeId"] = storeId;
  out["type"] = toName(type);
  out["name"] = name;
  out["enabled"] = enabled;
  out["productIds"] = productIds;
  out["categoryIds"] = categoryIds;
  out["percentOff"] = json::number(percentOff);
  out["amountOff"] = json::number(amountOff);
  out["buyQty"] = json::number(buyQty);
  out["giftProductId"] = json::nullable(giftProductId);
  out["giftQty"] = json::number(giftQty);
  out["minBillAmount"] = json::number(minBillAmount);
  out["minUnitPrice"] = json::number(minUnitPrice);
  out["startTimeMinutes"] = json::nullable(startTimeMinutes);
  out["endTimeMinutes"] = json::nullable(endTimeMinutes);
  out["bundleQty"] = json::number(bundleQty);
  out["bundlePrice"] = json::number(bundlePrice);
  // Starting from an explicit array makes a rule without steps write [] and not null.
  out["ladder"] = Json::array();
  for (const auto& step : ladder) out["ladder"].push_back(step.toJson());
  out["note"] = note;
  out["createdAt"] = json::nullable(createdAt);
  return out;
}

Promotion Promotion::copyWith(const Patch& patch) const {
  Promotion next = *this;
  if (patch.enabled) next.enabled = *patch.enabled;
  return next;
}

bool Promotion::isActiveAt(const DateTime& time) const {
  if (!enabled) return false;
  // A window needs both ends; with either one missing the rule runs all day.
  if (!startTimeMinutes || !endTimeMinutes) return true;
  const int64_t m = time.hour() * 60 + time.minute();
  const int64_t s = *startTimeMinutes;
  const int64_t e = *endTimeMinutes;
  // From 22:00 to 02:00, s is 1320 and e is 120: 23:30 (1410) passes the first test, 01:00 (60)
  // the second, and noon (720) neither.
  if (e < s) return m >= s || m < e;
  return s <= m && m < e;
}

bool Promotion::inScope(std::string_view productId, const std::optional<std::string>& categoryId) const {
  if (productId.starts_with("svc_")) return false;
  // Both filters must pass when both are set. A line without a category fails any rule that lists
  // categories.
  if (!productIds.empty() && !contains(productIds, productId)) return false;
  return categoryIds.empty() || (categoryId && contains(categoryIds, *categoryId));
}

}  // namespace tamberlo
