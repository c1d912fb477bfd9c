#pragma once

#include <cstdint>
#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// How credit notes, cancellation notes and void notes write amounts and
// times, on paper and on slips alike.
class CreditNotePdf {
 public:
  // Satang as baht, "#,##0.00" with en-US symbols: -150 is "-1.50".
  static std::string amount(int64_t cents);
  // "dd/MM/yyyy HH:mm" in shop time (UTC+7), whatever the device's zone.
  static std::string date(const DateTime& time);
};

}  // namespace tamberlo
