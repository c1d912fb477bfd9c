#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>

// Baht are doubles in records; satang are whole numbers wherever amounts are
// added up. Rounding to satang is always to the nearest satang, halves away
// from zero (0.125 → 0.13, −0.125 → −0.13).
namespace tamberlo {

// Whole satang of a baht amount. A non-finite amount has no satang value.
inline int64_t bahtToSatang(double baht) {
  if (!std::isfinite(baht)) throw std::invalid_argument("amount is not a finite number");
  return static_cast<int64_t>(std::round(baht * 100.0));
}

inline double satangToBaht(int64_t satang) { return static_cast<double>(satang) / 100.0; }

// A baht amount rounded to whole satang.
inline double roundToSatang(double baht) { return satangToBaht(bahtToSatang(baht)); }

}  // namespace tamberlo
