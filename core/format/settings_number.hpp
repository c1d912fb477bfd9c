#pragma once

#include <string>

namespace tamberlo {

// A rate or fee as the settings pages and the delivery map write it: no
// decimals when whole, else exactly two ("35", "35.50"), no grouping.
std::string formatSettingsNumber(double value);

}  // namespace tamberlo
