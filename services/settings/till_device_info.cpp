/*
 * Builds the text of a till's row; the code goes through twoDigits, which clamps it, so 0 shows as
 * "01" and 7 as "07".
 */
#include "services/settings/till_device_info.hpp"

#include "domain/models/common/record_text.hpp"
#include "services/settings/till_station_store.hpp"

namespace tamberlo {

std::string TillDeviceInfo::codeLabel() const { return TillStationStore::twoDigits(code); }

std::string TillDeviceInfo::title() const {
  // Trimmed first, so a platform of only spaces counts as unknown.
  const std::string shown = trimWhitespace(platform);
  return "เครื่องขาย " + codeLabel() + " · " + (shown.empty() ? std::string("ไม่ทราบแพลตฟอร์ม") : shown);
}

}  // namespace tamberlo
