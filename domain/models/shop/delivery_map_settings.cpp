/*
 * Stores the shop's map pin and delivery rates, and measures the straight-line distance between
 * two points. The pin is optional throughout: it is written only where set, can be cleared by a
 * patch and counts as usable only when complete.
 */
#include "domain/models/shop/delivery_map_settings.hpp"

#include <cmath>
#include <numbers>

#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kEarthRadiusKm = 6371;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// An unset coordinate leaves its key out instead of writing null.
void putCoordinate(Json& out, const char* key, const std::optional<double>& value) {
  if (value) json::putFinite(out, key, *value);
}

}  // namespace

DeliveryMapSettings DeliveryMapSettings::fromJson(const Json& j) {
  DeliveryMapSettings s;
  s.shopLat = json::optDouble(j, "shopLat");
  s.shopLng = json::optDouble(j, "shopLng");
  s.baseFee = json::readDouble(j, "baseFee", 20);
  s.perKm = json::readDouble(j, "perKm", 10);
  s.freeKm = json::readDouble(j, "freeKm", 0);
  s.minFee = json::readDouble(j, "minFee", 30);
  return s;
}

Json DeliveryMapSettings::toJson() const {
  Json out = Json::object();
  putCoordinate(out, "shopLat", shopLat);
  putCoordinate(out, "shopLng", shopLng);
  json::putFinite(out, "baseFee", baseFee);
  json::putFinite(out, "perKm", perKm);
  json::putFinite(out, "freeKm", freeKm);
  json::putFinite(out, "minFee", minFee);
  return out;
}

DeliveryMapSettings DeliveryMapSettings::copyWith(const Patch& p) const {
  // Starts from a fresh object, not a copy, so both coordinates are none unless the block below
  // fills them; that is how clearing works. Each rate must therefore be carried over explicitly,
  // or it would fall back to its default.
  DeliveryMapSettings s;
  if (!p.clearShopPin) {
    s.shopLat = p.shopLat ? p.shopLat : shopLat;
    s.shopLng = p.shopLng ? p.shopLng : shopLng;
  }
  s.baseFee = p.baseFee.value_or(baseFee);
  s.perKm = p.perKm.value_or(perKm);
  s.freeKm = p.freeKm.value_or(freeKm);
  s.minFee = p.minFee.value_or(minFee);
  return s;
}

bool DeliveryMapSettings::hasShopPin() const {
  return shopLat && shopLng && std::isfinite(*shopLat) && std::isfinite(*shopLng);
}

double DeliveryMapSettings::haversineKm(double lat1, double lng1, double lat2, double lng2) {
  const double dPhi = radians(lat2 - lat1);
  const double dLambda = radians(lng2 - lng1);
  const double sinPhi = std::sin(dPhi / 2);
  const double sinLambda = std::sin(dLambda / 2);
  // Haversine formula: a is the squared half-chord on a unit sphere. Since the sines are squared,
  // the direction of travel does not matter, and longitudes 179 and -179 count as 2 degrees apart.
  const double a = sinPhi * sinPhi + std::cos(radians(lat1)) * std::cos(radians(lat2)) * sinLambda * sinLambda;
  // c is the central angle in radians. One degree of latitude gives about 0.01745, which times
  // 6371 is about 111.2 km.
  const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return c * kEarthRadiusKm;
}

}  // namespace tamberlo
