#pragma once

#include "platform/time/date_time.hpp"

namespace tamberlo {

// Shop time is UTC plus seven hours whatever zone the device is set to. The
// value returned reads as UTC, so its fields are the shop's wall clock.
DateTime reportShopTime(const DateTime& instant);

// The calendar date of an instant in shop time.
CivilDate reportShopDay(const DateTime& instant);

// Calendar helpers that report periods and the period selector share.
int daysInMonth(int year, int month);
CivilDate addDays(const CivilDate& date, int64_t days);

}  // namespace tamberlo
