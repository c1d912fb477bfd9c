/*
 * Converts to local time first, then zero-pads the parts so that stamps sort as text in local-time
 * order.
 */
#include "features/admin/reports/parts/report_file_stamp.hpp"

#include <cstdio>

namespace tamberlo {

std::string reportFileStamp(const DateTime& now) {
  const DateTime local = now.toLocal();
  char stamp[20];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d", local.year(), local.month(), local.day(), local.hour(),
                local.minute());
  return stamp;
}

}  // namespace tamberlo
