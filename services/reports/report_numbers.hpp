#pragma once

#include <cmath>
#include <cstdint>

namespace tamberlo {

// A report figure rounded to two decimals, halves away from zero. Sums are
// made unrounded and rounded once, when the cell is written.
inline double fix2(double value) { return std::round(value * 100) / 100; }

// Baht as whole satang, halves away from zero.
inline int64_t centsOf(double baht) { return static_cast<int64_t>(std::llround(baht * 100)); }

}  // namespace tamberlo
