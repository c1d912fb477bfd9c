#pragma once

#include <string>

namespace tamberlo {

// Money text of the customer display: "#,##0.##" as th_TH writes it, with
// "," grouping, "." decimals, at most two of them and none for a whole
// amount, and no currency sign. 12.5 → "12.5", 1000 → "1,000".
std::string formatDisplayMoney(double amount);

}  // namespace tamberlo
