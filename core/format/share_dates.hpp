#pragma once

#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// "d/M/yyyy" and "d/M/yyyy HH:mm" in the device's local time, Gregorian
// year, as the share pages write dates.
std::string shareDateText(const DateTime& at);
std::string shareDateTimeText(const DateTime& at);

}  // namespace tamberlo
