#pragma once

#include <optional>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// App attestation of this device for the cloud project.
class AppCheck {
 public:
  virtual ~AppCheck() = default;

  // Starts the attestation provider; answers whether one is active.
  virtual Future<bool> activate() = 0;
  // The current token (none when the provider gave none); fails with a
  // CloudException whose code is the provider's (e.g.
  // "use-before-activation").
  virtual Future<std::optional<std::string>> token(bool forceRefresh) = 0;
};

}  // namespace tamberlo
