/*
 * Works out delivery fees from a distance or typed text.
 */
#include "services/settings/delivery_fee.hpp"

#include <algorithm>
#include <cmath>

#include "core/format/typed_amount.hpp"

namespace tamberlo::delivery_fee {

double fromDistance(const DeliveryMapSettings& rates, std::optional<double> km) {
  if (!km) return 0;
  // With baseFee 20, freeKm 3, perKm 10 and minFee 30, 5.26 km gives 42.6, so 43.
  const double extra = std::max(0.0, *km - rates.freeKm);
  return std::round(std::max(rates.minFee, rates.baseFee + extra * rates.perKm));
}

double typed(const std::string& text) { return readTypedAmount(text).value_or(0); }

}  // namespace tamberlo::delivery_fee
