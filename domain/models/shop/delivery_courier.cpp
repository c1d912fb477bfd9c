/*
 * Stores a delivery courier as JSON and works out the commission for a trip. The commission kind
 * decides how the single commission value is read, as a percentage of the delivery fee or as baht
 * per trip, both in the label and in the calculation. Range limits are applied when a commission
 * is calculated, not when the value is read or patched, so the stored value stays as entered.
 */
#include "domain/models/shop/delivery_courier.hpp"

#include <cmath>

#include "domain/models/common/number_rules.hpp"
#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// These names are the stored form, used for both reading and writing; changing one would stop
// existing records from matching. The Thai labels below are for display and can change freely.
constexpr std::pair<CourierCommissionKind, const char*> kKindNames[] = {
    {CourierCommissionKind::percent, "percent"},
    {CourierCommissionKind::fixed, "fixed"},
};

constexpr std::pair<CourierCommissionKind, const char*> kKindLabels[] = {
    {CourierCommissionKind::percent, "% ของค่าส่ง"},
    {CourierCommissionKind::fixed, "บาท/เที่ยว"},
};

// Upper limit in baht for a fixed commission on one trip.
constexpr double kMaxFixedCommission = 1000000000;

}  // namespace

const char* toName(CourierCommissionKind kind) { return json::enumName(kind, kKindNames); }
const char* thaiLabel(CourierCommissionKind kind) { return json::enumName(kind, kKindLabels); }

DeliveryCourier DeliveryCourier::fromJson(const Json& j) {
  DeliveryCourier c;
  c.id = json::readString(j, "id");
  c.storeId = json::readString(j, "storeId");
  c.name = trimWhitespace(json::readString(j, "name"));
  c.phone = trimWhitespace(json::readString(j, "phone"));
  // The fallbacks here, percent, 30 and active, equal the defaults of the struct, so a record
  // without these keys reads like a new courier.
  c.commissionKind = json::enumStrict(j, "commissionKind", kKindNames, CourierCommissionKind::percent);
  c.commissionValue = json::readDouble(j, "commissionValue", 30);
  c.active = json::readBool(j, "active", true);
  // A fixed fallback makes the same undated record read the same every time, which the current
  // time would not.
  c.createdAt = json::optDateTextTolerant(j, "createdAt").value_or(DateTime::fromMicrosecondsSinceEpoch(0, false));
  return c;
}

Json DeliveryCourier::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["name"] = name;
  out["phone"] = phone;
  out["commissionKind"] = toName(commissionKind);
  json::putFinite(out, "commissionValue", commissionValue);
  out["active"] = active;
  out["createdAt"] = json::dateText(createdAt);
  return out;
}

DeliveryCourier DeliveryCourier::copyWith(const Patch& p) const {
  // Fields outside the patch come from this copy; for the others, an absent patch member keeps the
  // current value.
  DeliveryCourier c = *this;
  c.name = p.name.value_or(name);
  c.phone = p.phone.value_or(phone);
  c.commissionKind = p.commissionKind.value_or(commissionKind);
  c.commissionValue = p.commissionValue.value_or(commissionValue);
  c.active = p.active.value_or(active);
  return c;
}

std::string DeliveryCourier::commissionLabel() const {
  const std::string value = formatWholeOrOneDecimal(commissionValue);
  return commissionKind == CourierCommissionKind::fixed ? value + " บาท/เที่ยว" : value + "%";
}

double DeliveryCourier::commissionForFee(double deliveryFee) const {
  // Written as a negation so that a NaN fee also gives 0; a plain test for 0 or less would let NaN
  // through.
  if (!(deliveryFee > 0)) return 0;
  // A fixed commission does not depend on the size of the fee: 40 baht is paid even on a fee of
  // 20. A percentage is held to 0 to 100, so before rounding it cannot exceed the fee. At 25%, a
  // fee of 50 gives 12.5, which rounds to 13.
  const double commission = commissionKind == CourierCommissionKind::fixed
                                ? clampToRange(commissionValue, 0, kMaxFixedCommission)
                                : deliveryFee * (clampToRange(commissionValue, 0, 100) / 100);
  return std::round(commission);
}

bool DeliveryCourier::operator==(const DeliveryCourier& o) const {
  return id == o.id && storeId == o.storeId && name == o.name && phone == o.phone &&
         commissionKind == o.commissionKind && commissionValue == o.commissionValue && active == o.active;
}

std::size_t DeliveryCourier::hash() const {
  // Must use the same fields as operator==, so that equal couriers have equal hashes. createdAt is
  // left out of both.
  return hashOf(id, storeId, name, phone, commissionKind, commissionValue, active);
}

}  // namespace tamberlo
