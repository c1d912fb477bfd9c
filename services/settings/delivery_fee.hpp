#pragma once

#include <optional>
#include <string>

#include "domain/models/shop/delivery_map_settings.hpp"

namespace tamberlo {

// The delivery map's fee rules, in baht.
namespace delivery_fee {

// max(minFee, baseFee + max(0, km − freeKm) × perKm), whole baht, halves
// away from zero; 0 without a distance.
double fromDistance(const DeliveryMapSettings& rates, std::optional<double> km);

// The fee field: trimmed, "," removed, read as a number; 0 when it does not.
double typed(const std::string& text);

}  // namespace delivery_fee
}  // namespace tamberlo
