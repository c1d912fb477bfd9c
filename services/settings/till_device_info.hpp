#pragma once

#include <optional>
#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// One till registered in the shop's list of tills.
struct TillDeviceInfo {
  std::string deviceId;
  int code = 1;
  std::string platform;
  std::optional<DateTime> updatedAt;
  bool thisDevice = false;

  // "01" to "99".
  std::string codeLabel() const;
  // "เครื่องขาย 02 · Windows", or "· ไม่ทราบแพลตฟอร์ม" without a platform.
  std::string title() const;
};

}  // namespace tamberlo
