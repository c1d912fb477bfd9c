#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// A stored JSON value of the wrong type, or a required value missing: the
// whole record fails to read.
class JsonTypeError : public std::runtime_error {
 public:
  explicit JsonTypeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tamberlo
