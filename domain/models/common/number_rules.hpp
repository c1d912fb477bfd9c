#pragma once

#include <string>

// Number rules shared by the settings records.
namespace tamberlo {

// A figure as every formatter writes it: a non-finite one (NaN, ±∞), which
// no record holds on purpose, is 0, as the screens show it, so a slip, a CSV
// and a screen never disagree over one value.
double finiteOrZero(double value);

// The value limited to lo..hi (bounds included); NaN gives lo, so a bad
// value never reaches a computation as NaN.
double clampToRange(double value, double lo, double hi);

// A whole number without decimals ("50"), anything else with exactly one
// decimal ("62.5", "33.3").
std::string formatWholeOrOneDecimal(double value);

}  // namespace tamberlo
