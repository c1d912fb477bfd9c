/*
 * Formats instants for report cells in two ways: one moves the instant to shop time first, the
 * other prints the calendar fields exactly as the value holds them.
 */
#include "services/reports/report_date_time.hpp"

#include <cstdio>

#include "services/reports/report_period.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {

std::string reportDateTime(const DateTime& instant) {
  const DateTime shop = reportShopTime(instant);
  // Five characters and the terminator fit, as in "09:05".
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", shop.hour(), shop.minute());
  return ReportPeriod::dateLabel(CivilDate{shop.year(), shop.month(), shop.day()}) + " " + clock;
}

std::string reportRawDate(const DateTime& value) {
  const DateTime::Fields fields = value.fields();
  return ReportPeriod::dateLabel(CivilDate{fields.year, fields.month, fields.day});
}

}  // namespace tamberlo
