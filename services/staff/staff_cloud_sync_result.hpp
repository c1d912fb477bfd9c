#pragma once

#include <string>

namespace tamberlo {

// The result of a staff roster sync; `message` is Thai, empty when there is
// nothing to say.
struct StaffCloudSyncResult {
  bool ok = true;
  std::string message;
  int count = 0;

  bool operator==(const StaffCloudSyncResult&) const = default;
};

}  // namespace tamberlo
