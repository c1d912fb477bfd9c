#pragma once

#include <optional>
#include <string>

namespace tamberlo {

// What the owner confirms before the cloud changes the owner PIN; sent in
// the cloud call only, never stored.
struct PinChangeFactors {
  std::string currentPassword;          // as typed
  std::string ownerPin;                 // the current owner PIN
  std::optional<std::string> totpCode;  // none when left empty
  bool operator==(const PinChangeFactors&) const = default;
};

}  // namespace tamberlo
