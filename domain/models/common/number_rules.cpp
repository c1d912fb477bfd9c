/*
 * Keeps NaN and infinities out of later arithmetic and printed figures.
 */
#include "domain/models/common/number_rules.hpp"

#include <cmath>
#include <cstdio>

namespace tamberlo {

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

double clampToRange(double value, double lo, double hi) {
  if (std::isnan(value) || value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

std::string formatWholeOrOneDecimal(double value) {
  value = finiteOrZero(value);
  // Tested before rounding, so 99.96 counts as not whole and prints "100.0", while 100 prints
  // "100".
  const bool whole = std::floor(value) == value;
  char buf[64];
  std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.1f", value);
  return buf;
}

}  // namespace tamberlo
