#pragma once

#include <string>

#include "core/shell_errors.hpp"

namespace tamberlo {

// A return that cannot be priced or committed: a state error whose what()
// is the Thai text the return page shows as it is.
class ReturnError : public StateError {
 public:
  explicit ReturnError(const std::string& message) : StateError(message) {}
};

}  // namespace tamberlo
