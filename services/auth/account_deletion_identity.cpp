/*
 * Ties each identity operation to one expected uid: the signed-in user is read afresh from the
 * cloud authentication and compared before a step and again after a wait, because another user may
 * have signed in meanwhile. Deletion goes through the Google path of reauthentication and ends
 * with the current user's removal. The coordinator comes earlier in the flow, as it gets a Google
 * or Apple identity signed in at all.
 */
#include "services/auth/account_deletion_identity.hpp"

#include <algorithm>

#include "core/storage/account_deletion_exception.hpp"
#include "services/auth/account_deletion_rules.hpp"

namespace tamberlo {

namespace {

using account_deletion::require;

bool linkedTo(const CloudUser& user, std::string_view provider) {
  return std::find(user.providerIds.begin(), user.providerIds.end(), provider) != user.providerIds.end();
}

// Anonymous users and uids that begin with "shop_" do not count, even when they are signed in.
bool socialIdentity(const CloudUser& user) {
  return user.signedIn() && !user.isAnonymous && !user.uid.starts_with("shop_");
}

}  // namespace

// Throws unless the current user is this uid with Google or Apple linked, so callers also use it
// purely as a check and drop the result.
CloudUser AccountDeletionIdentity::exact(const std::string& uid) const {
  CloudUser user = auth_.currentUser();
  require(socialIdentity(user) && user.uid == uid &&
              (linkedTo(user, cloud_provider::kGoogle) || linkedTo(user, cloud_provider::kApple)),
          "canonical_identity_required");
  return user;
}

Future<void> AccountDeletionIdentity::reauthenticate(std::string provider, std::string uid) {
  require(linkedTo(exact(uid), provider), "provider_not_linked");
  if (provider == cloud_provider::kApple) {
    co_await appleReauthenticate(uid);
    co_await auth_.idToken(true);
    exact(uid);
  } else if (provider == cloud_provider::kGoogle) {
    if (!googleInitialized_) {
      co_await google_.initialize();
      // Set only after initialize has succeeded, so a failed start is tried again on the next
      // call.
      googleInitialized_ = true;
    }
    co_await google_.authenticate();
    exact(uid);
  } else {
    throw AccountDeletionException("unsupported_provider");
  }
}

Future<void> AccountDeletionIdentity::appleReauthenticate(std::string uid) {
  require(linkedTo(exact(uid), cloud_provider::kApple), "provider_not_linked");
  co_await auth_.reauthenticateWithProvider({.providerId = std::string(cloud_provider::kApple), .scopes = {"email"}});
  exact(uid);
}

Future<void> AccountDeletionIdentity::deleteIdentity(std::string uid, bool requiresAppleRevocation,
                                                     std::function<Future<void>()>) {
  const CloudUser user = exact(uid);
  // Since `exact` wants Google or Apple linked, refusing Apple here leaves an identity with
  // Google, which the next step relies on.
  require(!linkedTo(user, cloud_provider::kApple) && !requiresAppleRevocation, "apple_native_finalization_required");
  co_await reauthenticate(std::string(cloud_provider::kGoogle), uid);
  // deleteCurrentUser takes no uid, so this check directly before it is what ties the deletion to
  // the expected user.
  exact(uid);
  co_await auth_.deleteCurrentUser();
}

Future<void> AccountDeletionCoordinator::selectIdentity(std::string provider) {
  // Holds shared ownership across the waits below, so the panel may drop its coordinator while a
  // sign-in is still open.
  const std::shared_ptr<const AccountDeletionCoordinator> keep = weak_from_this().lock();
  const CloudUser current = auth_.currentUser();
  if (socialIdentity(current) && linkedTo(current, provider)) co_return;
  std::optional<SocialAuthResult> result;
  if (provider == cloud_provider::kApple) {
    result = co_await social_.signInWithApple();
  } else {
    result = co_await social_.signInWithGoogleForRecovery();
  }
  const CloudUser user = auth_.currentUser();
  // The sign-in's own uid must also be the current user's. An unknown provider takes the Google
  // branch above and is refused here, because it is not linked.
  require(result && socialIdentity(user) && result->uid == user.uid && linkedTo(user, provider),
          "canonical_identity_required");
}

}  // namespace tamberlo
