/*
 * Formats an instant for the share pages after converting it to local time, with only hour and
 * minute zero-padded: "4/7/2025 09:05".
 */
#include "core/format/share_dates.hpp"

#include <cstdio>

namespace tamberlo {

std::string shareDateText(const DateTime& at) {
  const DateTime local = at.toLocal();
  return std::to_string(local.day()) + "/" + std::to_string(local.month()) + "/" + std::to_string(local.year());
}

std::string shareDateTimeText(const DateTime& at) {
  const DateTime local = at.toLocal();
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", local.hour(), local.minute());
  return shareDateText(at) + " " + time;
}

}  // namespace tamberlo
