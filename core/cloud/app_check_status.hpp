#pragma once

#include <string>

namespace tamberlo {

// Whether app attestation is active on this device, for screens and debug
// lines. `code` is "skipped" or "failed"; `message` explains it in Thai.
struct AppCheckStatus {
  bool ok = false;
  std::string code = "skipped";
  std::string message = "ยังไม่เริ่ม";

  bool operator==(const AppCheckStatus&) const = default;
};

}  // namespace tamberlo
