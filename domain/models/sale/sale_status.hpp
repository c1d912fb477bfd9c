#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Written by name.
enum class SaleStatus {
  active,
  voided,  // the bill was cancelled
};

const char* toName(SaleStatus status);
// The exact name (case counts); any other text gives the fallback.
SaleStatus saleStatusFromName(std::string_view name, SaleStatus fallback = SaleStatus::active);
// "SaleStatus.voided", as logs show it.
std::string toLogText(SaleStatus status);

}  // namespace tamberlo
