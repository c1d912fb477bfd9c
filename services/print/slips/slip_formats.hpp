#pragma once

#include <cstdint>
#include <string>

#include "platform/time/date_time.hpp"

// Number and date texts of the slips; en-US digits whatever the locale.
namespace tamberlo {

// A whole quantity without decimals, otherwise exactly two: 2, 0.25, 1.50.
std::string slipQuantity(double qty);
// The shortest form that always shows a fraction: 2.0, 0.25.
std::string plainDecimal(double value);
// "#,##0.###": 1,234.5, 2.
std::string quantityUpToThreeDecimals(double value);
// A whole amount without decimals or grouping (1000), otherwise money (12.50).
std::string couponAmount(double amount);
// "dd/MM/yyyy HH:mm" of the time in its own zone, not shifted.
std::string receiptTime(const DateTime& time);
// "dd/MM/yyyy" of the time in its own zone.
std::string slipDate(const DateTime& time);
// "dd/MM/" and the Buddhist-era year, of the time in its own zone.
std::string buddhistEraDate(const DateTime& time);

}  // namespace tamberlo
