#pragma once

#include <optional>
#include <string>

namespace tamberlo {

// What the owner types to confirm a cloud shop-password change; the server
// decides whether it is right.
struct ShopPasswordFactors {
  std::string ownerPin;                 // empty when no PIN was asked
  std::optional<std::string> totpCode;  // none when left empty
  bool operator==(const ShopPasswordFactors&) const = default;
};

}  // namespace tamberlo
