#pragma once

#include <string>

namespace tamberlo {

// The value with exactly `decimals` decimals, an exact half rounded away
// from zero (0.125 → "0.13", -0.125 → "-0.13"), as spreadsheets and
// accountants read money; printf would round such a half to even. A
// non-finite value is 0 (finiteOrZero).
std::string fixedDecimalText(double value, int decimals);

}  // namespace tamberlo
