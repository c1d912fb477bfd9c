#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The shop's pin on the delivery map and its delivery rates. No value
// equality.
struct DeliveryMapSettings {
  struct Patch {
    std::optional<double> shopLat;
    std::optional<double> shopLng;
    std::optional<double> baseFee;
    std::optional<double> perKm;
    std::optional<double> freeKm;
    std::optional<double> minFee;
    // Drops both coordinates, even when new ones are given.
    bool clearShopPin = false;
  };

  std::optional<double> shopLat;
  std::optional<double> shopLng;
  // Every delivery starts from this fee.
  double baseFee = 20;
  // Per kilometre beyond freeKm.
  double perKm = 10;
  double freeKm = 0;
  double minFee = 30;

  static DeliveryMapSettings fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  DeliveryMapSettings copyWith(const Patch& patch) const;

  // Both coordinates set and finite.
  bool hasShopPin() const;
  // Great-circle distance in km between two points given in degrees.
  static double haversineKm(double lat1, double lng1, double lat2, double lng2);
};

}  // namespace tamberlo
