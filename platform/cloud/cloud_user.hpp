#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_value.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// Provider ids as the cloud authentication names them.
namespace cloud_provider {
inline constexpr std::string_view kGoogle = "google.com";
inline constexpr std::string_view kApple = "apple.com";
inline constexpr std::string_view kCustom = "custom";
}  // namespace cloud_provider

// The signed-in cloud user; uid is empty when nobody is signed in.
struct CloudUser {
  std::string uid;
  bool isAnonymous = false;
  std::string email{};
  std::string displayName{};
  std::vector<std::string> providerIds{};  // linked providers, e.g. "google.com"
  bool emailVerified = false;

  bool signedIn() const { return !uid.empty(); }
  bool operator==(const CloudUser&) const = default;
};

// The ID token of the current user with what it says about the sign-in.
struct IdTokenResult {
  std::string token;
  std::string signInProvider;  // "custom" for a custom-token user
  CloudMap claims;             // custom claims, e.g. "shopPasswordStoreId"
  DateTime issuedAt;
  DateTime expiresAt;
};

// A provider to sign in with, e.g. Apple with the scopes "email" and "name".
struct AuthProvider {
  std::string providerId;
  std::vector<std::string> scopes;
};

// A credential obtained from a provider's own sign-in.
struct OAuthCredential {
  std::string providerId;
  std::string idToken;
  std::string rawNonce;
  std::string authorizationCode;
};

}  // namespace tamberlo
