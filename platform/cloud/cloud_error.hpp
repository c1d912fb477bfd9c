#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// Codes that callers compare. The cloud answers with these texts; the text
// form of every CloudException carries its code, since callers classify
// errors by their text.
namespace cloud_code {
inline constexpr std::string_view kUnavailable = "unavailable";
inline constexpr std::string_view kDeadlineExceeded = "deadline-exceeded";
inline constexpr std::string_view kPermissionDenied = "permission-denied";
inline constexpr std::string_view kNotFound = "not-found";
inline constexpr std::string_view kAborted = "aborted";
inline constexpr std::string_view kInvalidArgument = "invalid-argument";
inline constexpr std::string_view kResourceExhausted = "resource-exhausted";
inline constexpr std::string_view kUnauthenticated = "unauthenticated";
inline constexpr std::string_view kAlreadyExists = "already-exists";
inline constexpr std::string_view kFailedPrecondition = "failed-precondition";
inline constexpr std::string_view kUnimplemented = "unimplemented";
inline constexpr std::string_view kInternal = "internal";
// Authentication.
inline constexpr std::string_view kOperationNotAllowed = "operation-not-allowed";
inline constexpr std::string_view kNetworkRequestFailed = "network-request-failed";
inline constexpr std::string_view kInvalidCustomToken = "invalid-custom-token";
inline constexpr std::string_view kNoCurrentUser = "no-current-user";
inline constexpr std::string_view kUserNotFound = "user-not-found";
// App Check.
inline constexpr std::string_view kUseBeforeActivation = "use-before-activation";
inline constexpr std::string_view kFetchNetworkError = "fetch-network-error";
}  // namespace cloud_code

// A failure answered by the cloud: documents, authentication, functions or
// App Check. `details` is what a function sent along with its error (null
// when none).
class CloudException : public std::runtime_error {
 public:
  CloudException(std::string_view code, std::string message, CloudValue details = {});

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const CloudValue& details() const { return details_; }

 private:
  std::string code_;
  std::string message_;
  CloudValue details_;
};

}  // namespace tamberlo
