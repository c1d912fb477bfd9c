#pragma once

#include <string>

namespace tamberlo {

// Money text of receipts, slips, the till and the pay sheet: "#,##0" for a
// whole amount, "#,##0.00" otherwise, always with "," grouping and "."
// decimals whatever the locale. 12 → "12", 12.5 → "12.50"; a non-finite
// amount is 0 (finiteOrZero).
std::string formatSlipMoney(double amount);

// A run of digits with "," every three places: "1234567" → "1,234,567".
std::string groupThousands(const std::string& digits);

}  // namespace tamberlo
