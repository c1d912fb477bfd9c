/*
 * Puts the code into what(), as in "[cloud/not-found] gone", while code, message and details stay
 * readable separately.
 */
#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

CloudException::CloudException(std::string_view code, std::string message, CloudValue details)
    : std::runtime_error("[cloud/" + std::string(code) + "] " + message),
      code_(code),
      message_(std::move(message)),
      details_(std::move(details)) {}

}  // namespace tamberlo
