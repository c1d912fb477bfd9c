#pragma once

#include <stdexcept>
#include <string>

// The plain error kinds the shell raises. what() is the message itself, so
// a screen shows a Thai message unchanged.
namespace tamberlo {

// An operation that cannot run in the present state.
class StateError : public std::runtime_error {
 public:
  explicit StateError(const std::string& message) : std::runtime_error(message) {}
};

// An argument the operation does not accept.
class InvalidArgumentError : public std::invalid_argument {
 public:
  explicit InvalidArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

// A feature this platform does not offer.
class UnsupportedOperationError : public std::runtime_error {
 public:
  explicit UnsupportedOperationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tamberlo
