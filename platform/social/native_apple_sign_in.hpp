#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// What an Apple ID credential request asks for.
struct AppleIdRequest {
  bool email = true;
  bool fullName = true;
  // The lower-case hex SHA-256 of the nonce the cloud credential carries.
  std::string hashedNonce;
};

// What Sign in with Apple answered; Apple shares the e-mail and the names
// only at the first sign-in of an Apple ID.
struct AppleIdCredential {
  std::optional<std::string> identityToken;
  std::string authorizationCode;
  std::optional<std::string> email;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
  std::string userIdentifier;
};

// A refusal of Sign in with Apple; the user's cancel has the code "canceled".
class AppleAuthorizationException : public std::runtime_error {
 public:
  static constexpr const char* kCanceled = "canceled";

  AppleAuthorizationException(std::string code, std::string message)
      : std::runtime_error("AppleAuthorizationException(" + code + "): " + message),
        code_(std::move(code)),
        message_(std::move(message)) {}

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::string code_;
  std::string message_;
};

// The operating system's own Sign in with Apple.
class NativeAppleSignIn {
 public:
  virtual ~NativeAppleSignIn() = default;

  virtual Future<bool> isAvailable() = 0;
  virtual Future<AppleIdCredential> credential(AppleIdRequest request) = 0;
};

// This platform has no Sign in with Apple of its own.
class UnavailableAppleSignIn : public NativeAppleSignIn {
 public:
  Future<bool> isAvailable() override { return Future<bool>::value(false); }
  Future<AppleIdCredential> credential(AppleIdRequest) override {
    return Future<AppleIdCredential>::failed(
        AppleAuthorizationException("notHandled", "Sign in with Apple is not available on this device"));
  }
};

}  // namespace tamberlo
