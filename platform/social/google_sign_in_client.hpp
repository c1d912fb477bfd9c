#pragma once

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_auth.hpp"

namespace tamberlo {

// The Google sign-in client: initialised once, then an interactive
// authentication that ends with the signed-in cloud user. Failures are
// CloudExceptions; the user's cancel has the code "canceled".
class GoogleSignInClient {
 public:
  virtual ~GoogleSignInClient() = default;

  virtual Future<void> initialize() = 0;
  virtual Future<CloudUser> authenticate() = 0;
};

// Google through the cloud authentication's own provider flow.
class CloudGoogleSignIn : public GoogleSignInClient {
 public:
  explicit CloudGoogleSignIn(CloudAuth& auth) : auth_(auth) {}

  Future<void> initialize() override { return Future<void>::done(); }
  Future<CloudUser> authenticate() override {
    return auth_.signInWithProvider(
        {.providerId = std::string(cloud_provider::kGoogle), .scopes = {"email", "profile"}});
  }

 private:
  CloudAuth& auth_;
};

}  // namespace tamberlo
