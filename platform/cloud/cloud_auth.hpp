#pragma once

#include <functional>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_user.hpp"
#include "platform/cloud/watch_event.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The cloud authentication. Failures are CloudExceptions with the
// authentication's codes ("operation-not-allowed", "network-request-failed",
// "invalid-custom-token", "no-current-user", …).
class CloudAuth {
 public:
  virtual ~CloudAuth() = default;

  virtual CloudUser currentUser() const = 0;
  // The current state on subscribe, then one event per change of the user.
  virtual Subscription onStateChanged(std::function<void(const WatchEvent<CloudUser>&)> listener) = 0;
  // Fails with no-current-user when nobody is signed in.
  virtual Future<IdTokenResult> idToken(bool forceRefresh) = 0;
  virtual Future<CloudUser> signInWithCustomToken(const std::string& token) = 0;
  virtual Future<void> signOut() = 0;
  virtual Future<CloudUser> signInWithProvider(const AuthProvider& provider) = 0;
  virtual Future<CloudUser> signInWithCredential(const OAuthCredential& credential) = 0;
  virtual Future<void> reauthenticateWithProvider(const AuthProvider& provider) = 0;
  // Deletes the signed-in user's account and signs out.
  virtual Future<void> deleteCurrentUser() = 0;
};

}  // namespace tamberlo
