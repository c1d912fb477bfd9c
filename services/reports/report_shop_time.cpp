/*
 * Converts instants to the shop's wall clock and does calendar arithmetic by way of day numbers,
 * which carries month ends, year ends and leap days without special cases.
 */
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {

DateTime reportShopTime(const DateTime& instant) {
  return instant.toUtc().add(std::chrono::duration_cast<std::chrono::microseconds>(kShopUtcOffset));
}

CivilDate reportShopDay(const DateTime& instant) { return shopDateOf(instant); }

int daysInMonth(int year, int month) {
  const int nextYear = month == 12 ? year + 1 : year;
  const int nextMonth = month == 12 ? 1 : month + 1;
  // The distance between the first days of two neighbouring months: 1 February to 1 March 2024 is
  // 29 days.
  return static_cast<int>(daysFromCivil(nextYear, nextMonth, 1) - daysFromCivil(year, month, 1));
}

CivilDate addDays(const CivilDate& date, int64_t days) {
  return civilFromDays(daysFromCivil(date.year, date.month, date.day) + days);
}

}  // namespace tamberlo
