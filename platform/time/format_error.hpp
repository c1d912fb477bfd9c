#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// Text that does not read as the value it should be.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message)
      : std::runtime_error("FormatException: " + message), message_(message) {}

  // The message without the kind in front, as a screen shows it.
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace tamberlo
