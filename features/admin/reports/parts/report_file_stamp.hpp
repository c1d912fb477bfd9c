#pragma once

#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// An export's time stamp, "yyyyMMdd-HHmm" in the device's local time.
std::string reportFileStamp(const DateTime& now);

}  // namespace tamberlo
