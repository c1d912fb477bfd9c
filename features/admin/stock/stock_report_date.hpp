#pragma once

#include <QString>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// "d MMM yyyy" in Thai (5 มี.ค. 2026) of the date the time carries in its own
// zone.
QString stockReportDate(const DateTime& time);

}  // namespace tamberlo
