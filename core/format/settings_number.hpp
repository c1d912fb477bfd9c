#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// A rate or fee as the settings pages and the delivery map write it: no
// decimals when whole, else exactly two ("35", "35.50"), no grouping.
std::string formatSettingsNumber(double value);

// The decimal number a typed field holds, surrounding spaces allowed; none
// when the whole text is not one number ("", ".", "1.2.3").
std::optional<double> readTypedDecimal(std::string_view text);

// A baht amount typed into a settings field: "," dropped ("1,000" is 1000);
// text that is no number, or an infinite or negative one, gives `fallback`.
double parseSettingsBaht(std::string_view text, double fallback);

}  // namespace tamberlo
