#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// One English debug line per event. Callers never pass secrets (tokens,
// passwords, PINs, keys); redactSecrets() is the last guard.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual void debug(std::string_view line) = 0;
};

}  // namespace tamberlo
