#pragma once

#include <string>

namespace tamberlo {

// The shortest decimal text that reads back as the same value, always with a
// fractional part (100 → "100.0", 0.1 → "0.1"); exponent form below 1e-6 and
// from 1e21 up ("1e-7", "1.5e+21"); a non-finite value is 0 ("0.0").
std::string roundTripDecimal(double value);

}  // namespace tamberlo
