#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// A return that cannot be priced or committed; what() is the Thai text the
// return page shows as it is.
class ReturnError : public std::runtime_error {
 public:
  explicit ReturnError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tamberlo
