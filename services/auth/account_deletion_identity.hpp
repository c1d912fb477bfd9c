#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/social/google_sign_in_client.hpp"
#include "services/auth/account_deletion_service.hpp"
#include "services/auth/social_auth_service.hpp"

namespace tamberlo {

// Proves the signed-in Google or Apple identity again and deletes it.
class AccountDeletionIdentity {
 public:
  AccountDeletionIdentity(CloudAuth& auth, GoogleSignInClient& google) : auth_(auth), google_(google) {}

  // "provider_not_linked", "unsupported_provider" or
  // "canonical_identity_required"; the authentication's own failures pass.
  Future<void> reauthenticate(std::string provider, std::string uid);
  // An identity with Apple is finished on an Apple device
  // ("apple_native_finalization_required"); `onRevoked` is never called here.
  Future<void> deleteIdentity(std::string uid, bool requiresAppleRevocation, std::function<Future<void>()> onRevoked);

 private:
  CloudUser exact(const std::string& uid) const;
  Future<void> appleReauthenticate(std::string uid);

  CloudAuth& auth_;
  GoogleSignInClient& google_;
  bool googleInitialized_ = false;
};

// Holds the owner's deletion for its panel and picks the identity it is
// about.
class AccountDeletionCoordinator : public std::enable_shared_from_this<AccountDeletionCoordinator> {
 public:
  AccountDeletionCoordinator(CloudAuth& auth, SocialAuthService& social, AccountDeletionParts parts)
      : service(std::move(parts)), auth_(auth), social_(social) {}
  // One that outlives the operations it runs.
  static std::shared_ptr<AccountDeletionCoordinator> make(CloudAuth& auth, SocialAuthService& social,
                                                          AccountDeletionParts parts) {
    auto made = std::make_shared<AccountDeletionCoordinator>(auth, social, std::move(parts));
    made->service.keepWhileRunning(made);
    return made;
  }

  // Signs in with the wanted provider unless such an identity is signed in
  // already; "canonical_identity_required" when none results.
  Future<void> selectIdentity(std::string provider);
  void dispose() { service.dispose(); }

  AccountDeletionService service;

 private:
  CloudAuth& auth_;
  SocialAuthService& social_;
};

}  // namespace tamberlo
